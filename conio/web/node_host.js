// The machine of kavlorn.js under node: standard input and output, a
// terminal on either as the console (node_terminal.js), the process
// environment, and the real disk (node_disk.js).
Module.kavlornHost = (() => {
  const fs = require('fs');

  const input = Buffer.alloc(65536);
  let start = 0;
  let end = 0;
  let ended = false;
  let writeFailure = null;
  const sleeper = new Int32Array(new SharedArrayBuffer(4));
  // A stream opened without blocking answers EAGAIN until it has bytes.
  const nap = () => Atomics.wait(sleeper, 0, 0, 10);

  // Node puts /dev/null, opened for reading and writing, in place of a
  // standard stream that was closed when it started; a shell's redirection
  // to /dev/null opens it for writing only. A closed standard output fails
  // every write, as it does for the Linux program.
  function outputWasClosed() {
    try {
      if (fs.readlinkSync('/proc/self/fd/1') !== '/dev/null') return false;
      const flags = /^flags:\s*([0-7]+)$/m.exec(fs.readFileSync('/proc/self/fdinfo/1', 'latin1'));
      return flags !== null && (parseInt(flags[1], 8) & 3) === fs.constants.O_RDWR;
    } catch {
      return false;
    }
  }
  const outputClosed = outputWasClosed();

  function fill() {
    for (;;) {
      try {
        end = fs.readSync(0, input, 0, input.length, null);
        start = 0;
        ended = end === 0;
        return;
      } catch (error) {
        if (error.code === 'EAGAIN') {
          nap();
          continue;
        }
        ended = true;
        return;
      }
    }
  }

  // "ENOSPC: no space left on device, write" says "No space left on device".
  function reason(error) {
    const text = String(error.message).replace(/^[A-Z0-9]+: /, '').replace(/, write.*$/, '');
    return text.charAt(0).toUpperCase() + text.slice(1);
  }

  function writeAll(bytes) {
    if (outputClosed) throw Object.assign(new Error('EBADF: bad file descriptor, write'), {code: 'EBADF'});
    let done = 0;
    while (done < bytes.length) {
      try {
        done += fs.writeSync(1, bytes, done);
      } catch (error) {
        if (error.code !== 'EAGAIN') throw error;
        nap();
      }
    }
  }

  const terminal = kavlornNodeTerminal(nap);
  const keys = terminal && terminal.input ? terminal : {
    takeByte() {
      if (start === end && !ended) fill();
      return start < end ? input[start++] : -1;
    },
    byteWaiting: () => true,
    waitForByte: async () => true,
    discardInput() {},
  };

  return {
    console: () => (terminal ? {input: terminal.input, output: terminal.output, display: terminal.display, utf8: false}
      : {input: false, output: false, display: false, utf8: false}),
    columns: () => terminal.columns(),
    rows: () => terminal.rows(),
    takeTerminalChange: () => terminal.takeChange(),
    // The terminal is asked.
    cursor: () => null,
    typedBefore: () => terminal.typedBefore(),
    takeByte: keys.takeByte,
    byteWaiting: keys.byteWaiting,
    waitForByte: keys.waitForByte,
    discardInput: keys.discardInput,
    // Only a page's keys come while a data file is read.
    breakKeyWaiting: () => false,
    draw: (bytes) => terminal.draw(bytes),
    keepRestoreBytes: (bytes) => terminal && terminal.keepRestoreBytes(bytes),
    // Holds everything, keys included: the discard after it takes what was
    // typed meanwhile.
    pause(milliseconds) {
      Atomics.wait(sleeper, 0, 0, milliseconds);
      return true;
    },
    write(bytes) {
      try {
        writeAll(bytes);
        return true;
      } catch (error) {
        // A reader that stops early closes its pipe, which is normal use.
        if (error.code === 'EPIPE') return true;
        writeFailure = writeFailure || error;
        return false;
      }
    },
    ended(status) {
      if (terminal) terminal.ended();
      process.exitCode = status;
    },
    reportWriteFailure() {
      fs.writeSync(2, `kavlorn: standard output: ${reason(writeFailure)}\n`);
    },
    environmentValue: (name) =>
      Object.prototype.hasOwnProperty.call(process.env, name) ? process.env[name] : null,
    disk: kavlornNodeDisk(nap),
  };
})();
