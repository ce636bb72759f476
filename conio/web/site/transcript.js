'use strict';
// The run's whole text, the console's rows and what scrolled off above
// them, copied or saved as a .txt file in one click: one line a row, its
// trailing blanks cut, and no blank rows after the last written one.
//
// kavlornTranscript(terminal, copyButton, saveButton, notify)

function kavlornTranscriptText(terminal) {
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let row = 0; row < buffer.length; row++) lines.push(buffer.getLine(row).translateToString(true).replace(/ +$/, ''));
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines.map((line) => line + '\n').join('');
}

function kavlornTranscript(terminal, copyButton, saveButton, notify) {
  copyButton.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(kavlornTranscriptText(terminal));
      notify('The run\'s text is copied.');
    } catch (error) {
      notify(`The text could not be copied (${error.message}): use "Save as .txt".`);
    }
  });
  saveButton.addEventListener('click', () => {
    const blob = new Blob([kavlornTranscriptText(terminal)], {type: 'text/plain;charset=utf-8'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'kavlorn-run.txt';
    link.click();
    // The download takes the text from the address after this task.
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
}
