// The user's terminal under node, as the Linux program has it: when standard
// input is a terminal it is in raw mode from start to end (set and given
// back by stty, with the settings the Linux program uses), and its keys
// arrive as the bytes the terminal sends, to the same decoder and line
// editor; the display is standard output when it is a terminal, else the
// session's terminal. The mode and the cursor come back at every end: the
// program's own, an uncaught error, and every signal node lets a script
// catch whose default action ends the process.
// Null when neither standard input nor output is a terminal.
function kavlornNodeTerminal(nap) {
  const fs = require('fs');
  const tty = require('tty');
  const {spawnSync} = require('child_process');

  const input = tty.isatty(0);
  const output = tty.isatty(1);
  if (!input && !output) return null;

  // stty on the terminal of FD: its output, or null when it failed.
  const stty = (args, fd) => {
    const result = spawnSync('stty', args, {stdio: [fd, 'pipe', 'ignore']});
    return result.status === 0 ? result.stdout.toString().trim() : null;
  };
  let display = output ? 1 : -1;
  if (!output) {
    try {
      display = fs.openSync('/dev/tty', fs.constants.O_WRONLY | fs.constants.O_NOCTTY);
    } catch {
      display = -1;
    }
  }
  // {rows, columns}; 80 by 25 when the terminal does not tell.
  const windowSize = () => {
    const [rows, columns] = ((display >= 0 && stty(['size'], display)) || '25 80').split(' ').map(Number);
    return {rows, columns};
  };
  let size = windowSize();

  function draw(bytes) {
    let done = 0;
    while (done < bytes.length) {
      try {
        done += fs.writeSync(display, bytes, done);
      } catch (error) {
        if (error.code !== 'EAGAIN') return;
        nap();
      }
    }
  }

  // No echo, no line discipline, no signal keys: Ctrl-C is the byte 3 the
  // line editor reads. Switched without a flush, so nothing typed is lost.
  const RAW = ['-ignbrk', '-brkint', '-parmrk', '-istrip', '-inlcr', '-igncr', '-icrnl', '-ixon',
    '-opost', '-echo', '-echonl', '-icanon', '-isig', '-iexten', 'cs8', '-parenb', 'min', '1',
    'time', '0'];
  const saved = input ? stty(['-g'], 0) : null;
  const raw = saved !== null && stty(RAW, 0) !== null;

  // Keys are read one byte at a time from a descriptor of our own that never
  // blocks, as the Linux program reads them: what the program does not take
  // stays in the terminal for the shell. A wait looks again every few
  // milliseconds, which lets node run its signal handlers meanwhile: often
  // while keys come one after another, seldom once the user has stopped
  // typing, where the first key then shows within a frame or two.
  const POLL_MS = 5;
  const IDLE_POLL_MS = 40;
  const TYPING_MS = 250;
  let fd = -1;
  let held = -1;  // a byte read to see whether one is waiting
  let gone = !input;
  if (input) {
    fd = fs.openSync('/proc/self/fd/0', fs.constants.O_RDONLY | fs.constants.O_NOCTTY | fs.constants.O_NONBLOCK);
  }
  const one = Buffer.alloc(1);
  function readOne() {
    if (held >= 0 || gone) return;
    try {
      if (fs.readSync(fd, one, 0, 1, null) === 1) held = one[0];
      else gone = true;
    } catch (error) {
      if (error.code !== 'EAGAIN') gone = true;
    }
  }
  // What was typed before raw mode began, the line discipline's line feed
  // for Enter included, is readable now.
  const typedBefore = [];
  if (raw) {
    for (readOne(); held >= 0; readOne()) {
      typedBefore.push(held);
      held = -1;
    }
  }
  const ICRNL = 0x100;
  const enterWasMapped = raw && (parseInt(saved.split(':')[0], 16) & ICRNL) !== 0;

  let restoreBytes = new Uint8Array(0);
  let over = false;
  function giveBack(withBytes) {
    if (over) return;
    over = true;
    if (withBytes && display >= 0) draw(restoreBytes);
    if (raw) stty([saved], 0);
  }
  // A change of the terminal since the program last looked: 1 its size, 2 a
  // resume after a stop (the shell has written on the screen meanwhile, and
  // the size may have changed too).
  const SIZE_CHANGED = 1;
  const RESUMED = 2;
  let change = 0;
  process.on('SIGWINCH', () => {
    change |= SIZE_CHANGED;
  });
  // A stop hands the terminal back as an end does; running again, it is
  // raw again.
  const onStop = () => {
    if (display >= 0) draw(restoreBytes);
    if (raw) stty([saved], 0);
    process.removeListener('SIGTSTP', onStop);
    process.kill(process.pid, 'SIGTSTP');
    process.on('SIGTSTP', onStop);
  };
  process.on('SIGTSTP', onStop);
  process.on('SIGCONT', () => {
    if (raw && !over) stty(RAW, 0);
    change |= SIZE_CHANGED | RESUMED;
  });
  const ENDING_SIGNALS = ['SIGTERM', 'SIGHUP', 'SIGQUIT', 'SIGINT', 'SIGUSR1', 'SIGUSR2', 'SIGALRM',
    'SIGVTALRM', 'SIGPROF', 'SIGXCPU', 'SIGPWR'];
  for (const signal of ENDING_SIGNALS) {
    process.on(signal, () => {
      giveBack(true);
      process.removeAllListeners(signal);
      process.kill(process.pid, signal);
    });
  }
  process.on('exit', () => giveBack(true));

  return {
    input,
    output,
    display: display >= 0,
    columns: () => size.columns,
    rows: () => size.rows,
    takeChange() {
      const taken = change;
      change = 0;
      if (taken & SIZE_CHANGED) size = windowSize();
      return taken;
    },
    draw,
    typedBefore: () => ({bytes: Uint8Array.from(typedBefore), enterWasMapped}),
    takeByte() {
      readOne();
      const byte = held;
      held = -1;
      return byte;
    },
    byteWaiting() {
      readOne();
      return held >= 0;
    },
    // 1 a byte came, 0 the time ran out or (with no timeout) the terminal
    // changed, -1 the terminal has gone.
    async waitForByte(timeout) {
      const started = Date.now();
      const deadline = timeout >= 0 ? started + timeout : Infinity;
      for (;;) {
        readOne();
        if (held >= 0) return 1;
        if (gone) return -1;
        const now = Date.now();
        if (now >= deadline || (timeout < 0 && change !== 0)) return 0;
        const pause = now - started < TYPING_MS ? POLL_MS : IDLE_POLL_MS;
        await new Promise((resolve) => setTimeout(resolve, Math.min(pause, deadline - now)));
      }
    },
    discardInput() {
      held = -1;
      const rest = Buffer.alloc(4096);
      for (;;) {
        try {
          if (fs.readSync(fd, rest, 0, rest.length, null) === 0) return;
        } catch {
          return;  // EAGAIN: nothing more is waiting
        }
      }
    },
    keepRestoreBytes(bytes) {
      restoreBytes = bytes;
    },
    // The program's own end has drawn what hands the terminal back.
    ended: () => giveBack(false),
  };
}
