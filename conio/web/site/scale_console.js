'use strict';
// The console keeps its 80 by 25 cells at every width: the font size follows
// the width the page gives the console, up to the size it has where there is
// room, so that it is never cut and the page never scrolls sideways.
//
// kavlornScaleConsole(terminal, column): TERMINAL is open; COLUMN is the
// element whose width the console may take, a width that does not depend on
// the console's own.
function kavlornScaleConsole(terminal, column) {
  const largest = terminal.options.fontSize;
  const frame = terminal.element.parentElement;
  // A cell's width for a font of one point, from the font itself: a width
  // read back from the widget lags behind its font size and would make the
  // fit chase its own tail.
  const context = document.createElement('canvas').getContext('2d');
  context.font = `100px ${terminal.options.fontFamily}`;
  const cellPerPoint = context.measureText('W').width / 100;
  function fit() {
    const style = getComputedStyle(frame);
    const edges = frame.offsetWidth - frame.clientWidth + parseFloat(style.paddingLeft) +
      parseFloat(style.paddingRight);
    const available = column.clientWidth - edges;
    // The widget rounds the text's width to a whole pixel, and a cell to a
    // device pixel: a smaller size is kept a little under the exact ratio,
    // at a hundredth of a point.
    const exact = (available - 1) / (terminal.cols * cellPerPoint);
    const size = exact >= largest ? largest : Math.floor(exact * 0.99 * 100) / 100;
    if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
  }
  new ResizeObserver(fit).observe(column);
}
