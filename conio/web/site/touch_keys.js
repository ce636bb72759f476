'use strict';
// A row of buttons for the keys a phone's keyboard lacks, labelled as a PC
// keyboard labels them; each types the bytes a terminal sends for its key.
// The row shows only where the device has no keys of its own (page.css).
//
// kavlornTouchKeys(row, type, terminal): fills ROW; TYPE takes the bytes.
const KAVLORN_TOUCH_KEYS = [
  ['Esc', '\x1b'],
  ['Tab', '\t'],
  ['Ins', '\x1b[2~'],
  ['Del', '\x1b[3~'],
  ['Home', '\x1b[H'],
  ['End', '\x1b[F'],
  ['←', '\x1b[D'],
  ['→', '\x1b[C'],
  ['Ctrl ←', '\x1b[1;5D'],
  ['Ctrl →', '\x1b[1;5C'],
  ['Ctrl End', '\x1b[1;5F'],
  ['Ctrl T', '\x14'],
  ['Ctrl C', '\x03'],
  ['Enter', '\r'],
];

function kavlornTouchKeys(row, type, terminal) {
  const encoder = new TextEncoder();
  for (const [label, sequence] of KAVLORN_TOUCH_KEYS) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    // A tap leaves the focus, and the phone's keyboard, with the console.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => type(encoder.encode(sequence)));
    row.append(button);
  }
  // A tap on the console brings up the phone's keyboard.
  terminal.element.addEventListener('click', () => terminal.focus());
}
