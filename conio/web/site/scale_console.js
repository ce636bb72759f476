'use strict';
// The console keeps its 80 by 25 cells at every width: the font size follows
// the width the page gives the console, up to the size it has where there is
// room, so that it is never cut and the page never scrolls sideways.
//
// kavlornScaleConsole(terminal, column): TERMINAL is open; COLUMN is the
// element whose width the console may take.
function kavlornScaleConsole(terminal, column) {
  const largest = terminal.options.fontSize;
  const frame = terminal.element.parentElement;
  const text = terminal.element.querySelector('.xterm-screen');
  function fit() {
    // The text's width grows with the font size: this many pixels a point.
    const widthPerPoint = text.offsetWidth / terminal.options.fontSize;
    const style = getComputedStyle(frame);
    const edges = frame.offsetWidth - frame.clientWidth + parseFloat(style.paddingLeft) +
      parseFloat(style.paddingRight);
    const available = column.clientWidth - edges;
    // Cells are whole device pixels, so a size is kept a little under the
    // exact ratio, at a hundredth of a point.
    const size = Math.min(largest, Math.floor(available / widthPerPoint * 0.99 * 100) / 100);
    if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
  }
  // The text's own width changes once the widget has measured a new size,
  // and is fitted again from there.
  const observer = new ResizeObserver(fit);
  observer.observe(column);
  observer.observe(text);
}
