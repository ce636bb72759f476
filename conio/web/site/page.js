'use strict';
// The page: kavlorn's console in a terminal widget of 80 by 25, drive C: in
// memory (the examples, then every file the user adds by the picker or by a
// drop), and one run of the program's module after another.
// window.kavlornPage tells a test what the page shows.
(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const CTRL_C = 3;

  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    fontFamily: '"Kavlorn 437", monospace',
    fontSize: 16,
    cursorBlink: true,
    cursorStyle: 'block',
    scrollback: 1000,
  });
  const status = document.getElementById('status');
  const runAgain = document.getElementById('run-again');
  const fileList = document.getElementById('files');
  const notice = document.getElementById('notice');
  const notify = (text) => {
    notice.textContent = text;
  };

  // The disk's files by name (each a Blob), as the user last added them.
  const disk = new Map();
  let state = 'loading';  // then running, reading (a key is awaited), ended
  let run = null;  // the current run's host
  let runs = 0;
  let exitStatus = null;
  let firstScreenMs = null;
  // When the last run began and ended, on the page's clock.
  let runStartedMs = null;
  let runEndedMs = null;
  let lastKeyMs = null;  // when a key last reached the program
  // The cursor as the program last set it: shown or hidden, and its shape.
  let cursorShown = true;
  let cursorShape = 'default';

  // The display asks for the cursor's visibility and shape in sequences the
  // widget also obeys: the handlers only note them and let the widget act.
  terminal.parser.registerCsiHandler({intermediates: ' ', final: 'q'}, (params) => {
    cursorShape = {0: 'default', 1: 'block', 2: 'block', 3: 'underline', 4: 'underline'}[params[0] || 0] || 'other';
    return false;
  });
  for (const [final, shown] of [['h', true], ['l', false]]) {
    terminal.parser.registerCsiHandler({prefix: '?', final}, (params) => {
      if (params.includes(25)) cursorShown = shown;
      return false;
    });
  }

  // The largest file drive C: holds: its sizes are 32-bit counts, as on the
  // system the program comes from. A file is read only in the pieces the
  // program asks for (page_disk.js), so any size up to this costs the page
  // no memory.
  const MOST_FILE_BYTES = 2 ** 32 - 1;

  // One item per name, added as the name comes: a drop of thousands of
  // files is listed at once, never the whole list again per file.
  const listed = new Map();  // name -> its item
  function listFiles(names) {
    const items = document.createDocumentFragment();
    for (const name of names) {
      if (listed.has(name)) continue;
      const item = document.createElement('li');
      item.textContent = name;
      listed.set(name, item);
      items.append(item);
    }
    fileList.append(items);
  }

  // A file the page itself puts on drive C: (an example, a shared link's).
  function addFile(name, bytes) {
    disk.set(name, new Blob([bytes]));
    listFiles([name]);
  }

  // Each file is on drive C: as soon as it is listed, its bytes left where
  // the browser keeps them; FOLDERS are the dropped names that are folders.
  function addUserFiles(files, folders = new Set()) {
    const refused = [];
    const tooLarge = [];
    const added = [];
    for (const file of files) {
      if (folders.has(file.name)) refused.push(file.name);
      else if (file.size > MOST_FILE_BYTES) tooLarge.push(file.name);
      else {
        disk.set(file.name, file);
        added.push(file.name);
      }
    }
    listFiles(added);
    const notes = [];
    if (refused.length) notes.push(`Not added (not a readable file): ${refused.join(', ')}`);
    if (tooLarge.length) {
      notes.push(`Not added (4 GiB or more, larger than a file on drive C: can be): ${tooLarge.join(', ')}`);
    }
    if (notes.length) status.textContent = notes.join('. ');
    terminal.focus();
  }

  // Typed keys reach the program as the bytes a terminal sends: text as
  // UTF-8, named keys as their escape sequences.
  const encoder = new TextEncoder();
  function type(bytes) {
    if (state === 'ended') {
      if (bytes.includes(13)) start();
      return;
    }
    if (!run) return;
    lastKeyMs = performance.now();
    run.type(bytes);
  }
  terminal.onData((data) => type(encoder.encode(data)));
  terminal.onBinary((data) => type(Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff)));
  // Tab is typed into the console; Shift-Tab, a key that only beeps there,
  // leaves it for the page's controls, so that the keyboard alone gets out.
  terminal.attachCustomKeyEventHandler((event) => !(event.key === 'Tab' && event.shiftKey));
  document.getElementById('screen-reader').addEventListener('change', (event) => {
    terminal.options.screenReaderMode = event.target.checked;
  });

  function setState(next) {
    state = next;
    status.textContent = {
      running: 'Running.',
      reading: 'Waiting for your keys.',
      ended: `The program has ended (exit status ${exitStatus}). Press Enter or click Run again.`,
    }[next];
    runAgain.hidden = next !== 'ended';
  }

  // What one run of the module asks of the machine (conio/web/web_console.cpp,
  // web_disk.cpp, web_environment.cpp).
  function hostForRun() {
    let keys = [];
    let wake = null;
    const host = {
      console: () => ({input: true, output: true, display: true, utf8: true}),
      columns: () => terminal.cols,
      rows: () => terminal.rows,
      // The widget keeps its size, and the page never stops.
      takeTerminalChange: () => 0,
      cursor: () => ({row: terminal.buffer.active.cursorY + 1, column: terminal.buffer.active.cursorX + 1}),
      // Keys typed before a run are the run's: none are held back.
      typedBefore: () => ({bytes: new Uint8Array(0), enterWasMapped: false}),
      type(bytes) {
        keys.push(...bytes);
        if (wake) wake(true);
      },
      takeByte: () => (keys.length ? keys.shift() : -1),
      byteWaiting: () => keys.length > 0,
      waitForByte(timeout) {
        if (keys.length) return Promise.resolve(true);
        return new Promise((resolve) => {
          let timer = null;
          wake = (came) => {
            clearTimeout(timer);
            wake = null;
            setState('running');
            resolve(came);
          };
          if (timeout >= 0) {
            timer = setTimeout(() => wake(false), timeout);
            return;
          }
          // Reading, once the widget has drawn all that was written.
          terminal.write('', () => {
            if (!terminal.element) showConsole();
            if (!wake) return;
            setState('reading');
            // The first screen counts once it is painted: after the next frame.
            requestAnimationFrame(() => setTimeout(() => {
              if (firstScreenMs !== null) return;
              firstScreenMs = performance.now();
              kavlornOffline();
            }));
          });
        });
      },
      discardInput() {
        keys = [];
      },
      breakKeyWaiting: () => keys.includes(CTRL_C),
      write(bytes) {
        terminal.write(bytes);
        return true;
      },
      draw: (bytes) => terminal.write(bytes),
      // The page outlives every run and needs nothing handed back.
      keepRestoreBytes() {},
      // A page cannot hold still: the program's pause waits for the page's
      // events.
      pause: () => false,
      reportWriteFailure() {},
      ended(code) {
        if (run !== host) return;
        exitStatus = code;
        run = null;
        runEndedMs = performance.now();
        // The last drawing reaches the widget before the page says so.
        terminal.write('', () => setState('ended'));
      },
      // The page has no environment: NO87 is never set.
      environmentValue: () => null,
      disk: kavlornPageDisk(disk),
    };
    return host;
  }

  let compiled = null;
  async function start() {
    runStartedMs = performance.now();
    runEndedMs = null;
    // A fresh widget needs no reset: 2 ms of the first screen.
    if (runs) terminal.reset();
    cursorShown = true;
    cursorShape = 'default';
    run = hostForRun();
    runs += 1;
    exitStatus = null;
    setState('running');
    terminal.focus();
    await createKavlorn({
      kavlornHost: run,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    });
  }

  runAgain.addEventListener('click', () => start());
  // Browsers keep Ctrl-T (a new tab) for themselves.
  document.getElementById('key-row').addEventListener('click', () => {
    type(Uint8Array.of(0x14));
    terminal.focus();
  });
  // The picker's own control cannot take the focus: a button opens it.
  document.getElementById('add-files').addEventListener('click', () => document.getElementById('picker').click());
  document.getElementById('picker').addEventListener('change', (event) => {
    addUserFiles([...event.target.files]);
    event.target.value = '';
  });
  const cover = document.getElementById('drop-cover');
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    cover.hidden = false;
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) cover.hidden = true;
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    cover.hidden = true;
    const folders = new Set([...event.dataTransfer.items]
      .map((item) => item.webkitGetAsEntry?.())
      .filter((entry) => entry?.isDirectory)
      .map((entry) => entry.name));
    addUserFiles([...event.dataTransfer.files], folders);
  });

  // The console appears with the first run's first screen already in it:
  // opened before the run, it cost that screen a frame more (8 to 10 ms).
  function showConsole() {
    terminal.open(document.getElementById('terminal'));
    kavlornScaleConsole(terminal, document.querySelector('.console'));
    kavlornTouchKeys(document.getElementById('touch-keys'), type, terminal);
    terminal.focus();
  }

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: status ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }
  // The examples, all at once: [[name, bytes], ...].
  async function fetchExamples() {
    const names = await (await fetch('examples/list.json')).json();
    return Promise.all(names.map(async (name) => [name, await fetchBytes('examples/' + encodeURIComponent(name))]));
  }

  async function load() {
    const examples = fetchExamples().catch((error) => {
      notify('The examples could not be loaded: ' + error.message);
      return [];
    });
    [compiled] = await Promise.all([
      window.kavlornModule,
      document.fonts.load('16px "Kavlorn 437"'),
    ]);
    kavlornTranscript(terminal, document.getElementById('copy-text'), document.getElementById('save-text'), notify);
    kavlornShareLink.install(document.getElementById('copy-link'), disk, addFile, notify);
    start();
    // The examples never delay the start, and never take the place of a
    // file already added.
    for (const [name, bytes] of await examples) if (!disk.has(name)) addFile(name, bytes);
  }

  window.kavlornPage = {
    state: () => state,
    runs: () => runs,
    exitStatus: () => exitStatus,
    firstScreenMs: () => firstScreenMs,
    lastRunMs: () => (runEndedMs === null ? null : runEndedMs - runStartedMs),
    lastKeyToEndMs: () => (runEndedMs === null ? null : runEndedMs - lastKeyMs),
    files: () => [...disk.keys()],
    // Every row of the screen at full width, and the cursor, from 1.
    screen() {
      const buffer = terminal.buffer.active;
      const rows = [];
      for (let row = 0; row < terminal.rows; row++) {
        rows.push(buffer.getLine(buffer.baseY + row).translateToString(false, 0, terminal.cols));
      }
      return rows;
    },
    cursor: () => ({
      row: terminal.buffer.active.cursorY + 1,
      column: terminal.buffer.active.cursorX + 1,
      shown: cursorShown,
      shape: cursorShape,
    }),
  };
  load().catch((error) => {
    status.textContent = 'The page could not start: ' + error;
  });
})();
