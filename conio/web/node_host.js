// The machine of kavlorn.js under node: standard input and output as
// streams (never a terminal), the process environment, and the files of the
// working directory copied onto the disk in memory at start.
Module.kavlornHost = (() => {
  const fs = require('fs');
  const path = require('path');

  // How much of the working directory's tree the disk takes: enough for
  // any folder of data files, bounded for a folder that holds far more.
  const MOST_ENTRIES = 10000;
  const MOST_BYTES = 64 * 1024 * 1024;
  const DEEPEST = 8;

  const input = Buffer.alloc(65536);
  let start = 0;
  let end = 0;
  let ended = false;
  let writeFailure = null;
  const sleeper = new Int32Array(new SharedArrayBuffer(4));
  // A stream opened without blocking answers EAGAIN until it has bytes.
  const nap = () => Atomics.wait(sleeper, 0, 0, 10);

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

  let handedOver = false;
  // Everything at the first call; nothing is added later.
  function addedEntries() {
    if (handedOver) return [];
    handedOver = true;
    const found = [];
    let bytes = 0;
    const walk = (directory, depth) => {
      let names;
      try {
        names = fs.readdirSync(directory);
      } catch {
        return;
      }
      for (const name of names) {
        if (found.length >= MOST_ENTRIES) return;
        const at = path.join(directory, name);
        let stat;
        try {
          stat = fs.statSync(at);
        } catch {
          continue;
        }
        if (stat.isDirectory()) {
          found.push({path: at});
          if (depth < DEEPEST) walk(at, depth + 1);
        } else if (stat.isFile() && bytes + stat.size <= MOST_BYTES) {
          try {
            found.push({path: at, bytes: fs.readFileSync(at)});
            bytes += stat.size;
          } catch {
            // A file that cannot be read is left off the disk.
          }
        }
      }
    };
    walk(process.cwd(), 0);
    return found;
  }

  return {
    inPage: false,
    columns: () => 80,
    rows: () => 25,
    cursor: () => ({row: 25, column: 1}),
    takeByte() {
      if (start === end && !ended) fill();
      return start < end ? input[start++] : -1;
    },
    waitForByte: async () => true,
    discardInput() {},
    breakKeyWaiting: () => false,
    write(bytes) {
      let done = 0;
      while (done < bytes.length) {
        try {
          done += fs.writeSync(1, bytes, done);
        } catch (error) {
          if (error.code === 'EAGAIN') {
            nap();
            continue;
          }
          // A reader that stops early closes its pipe, which is normal use.
          if (error.code === 'EPIPE') return true;
          writeFailure = writeFailure || error;
          return false;
        }
      }
      return true;
    },
    ended(status) {
      process.exitCode = status;
    },
    reportWriteFailure() {
      fs.writeSync(2, `kavlorn: standard output: ${reason(writeFailure)}\n`);
    },
    environmentValue: (name) =>
      Object.prototype.hasOwnProperty.call(process.env, name) ? process.env[name] : null,
    addedEntries,
    workingDirectory: () => process.cwd(),
  };
})();
