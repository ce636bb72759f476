// The page in a real browser: headless Chromium, driven through the page's
// own key events, mouse and file inputs, for whole runs of kavlorn. Each
// screen it reads back (every cell and the cursor) is compared with the one
// the display model predicts for the same keys (tests/terminal's
// screen_model), and the rows that matter are checked by their text as the
// terminal tests check them. Then the site around the console, each case in a fresh browser
// context: every width from a phone's up, the touch keys, the keyboard alone, axe-core, the
// run's text, offline use and shared links.
//
//   node page_test.mjs SITE_DIR SCREEN_MODEL EXAMPLES_DIR SCREENSHOT
//
// SCREENSHOT is the end state; page_1280x800.png, page_390x844.png and page_320x640.png beside
// it show the first screen at those sizes. KAVLORN_PAGE_CASES=a,b runs only the cases named.
//
// Chromium is the one on PATH (or CHROMIUM); nothing is downloaded. Exit
// status 0 when every case passed, 1 otherwise, 77 (skipped) without a
// Chromium.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {findChromium, openSite} from './browser.mjs';

if (process.argv.length !== 6) {
  console.error('usage: node page_test.mjs SITE_DIR SCREEN_MODEL EXAMPLES_DIR SCREENSHOT');
  process.exit(2);
}
const [siteDir, screenModel, examplesDir, screenshot] = process.argv.slice(2).map((p) => path.resolve(p));
const WAIT_MS = Number(process.env.KAVLORN_PAGE_WAIT_MS || 8000);
const COLUMNS = 80;
const ROWS = 25;

const BANNER = [
  '************************************',
  'Find the least squares linear fit***',
  '  y = a + b*x                       ',
  '************************************',
  '',
];
const FIRST_PROMPT = 'Read data from a file (Y/n)? ';
const NAME_PROMPT = 'Filename containing x-y data in 2-column format: ';
const KEY_LINE = '1       2       3       4       5       6       7       8       9       10';
const POINTS = '1 3\r\n2 5\r\n4 9\r\n';  // y = 1 + 2x

// ---------------------------------------------------------------------------------------------
// Reading the page back

let page;
const failures = [];

class CaseFailure extends Error {}

async function screen() {
  return page.evaluate(() => ({rows: kavlornPage.screen(), cursor: kavlornPage.cursor(),
    state: kavlornPage.state()}));
}

function printable(row) {
  return [...row].map((c) => (c >= ' ' && c <= '~' ? c : '?')).join('').padEnd(COLUMNS).slice(0, COLUMNS);
}

async function fail(what) {
  const now = await screen();
  const lines = now.rows.map((row, r) => `${String(r + 1).padStart(2)} |${row}|`);
  throw new CaseFailure(`${what}\n---- the page (state ${now.state}, cursor ${JSON.stringify(now.cursor)}):\n${lines.join('\n')}`);
}

// Waits until CHECK holds of the page's screen, or fails saying WHAT was awaited.
async function waitUntil(what, check) {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    if (check(await screen())) return;
    if (Date.now() > deadline) await fail(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

// Row ROW (from 1) begins with TEXT and holds only blanks after it.
function rowIs(now, row, text) {
  const got = now.rows[row - 1] || '';
  return got.startsWith(text) && /^ *$/.test(got.slice(text.length));
}

function waitRows(first, ...texts) {
  const want = texts.map((text, i) => `\n  row ${first + i}: |${text}|`).join('');
  return waitUntil(`these rows:${want}`, (now) => texts.every((text, i) => rowIs(now, first + i, text)));
}

function waitCursor(row, column, shown, shape) {
  return waitUntil(`the cursor ${shown ? 'shown' : 'hidden'} at ${row} ${column}${shape ? ' as ' + shape : ''}`,
    ({cursor}) => cursor.row === row && cursor.column === column && cursor.shown === shown &&
      (!shape || cursor.shape === shape));
}

// Waits until CHECK (run in the page) holds, or fails saying WHAT was awaited.
async function waitInPage(what, check) {
  try {
    await page.waitForFunction(check, null, {timeout: WAIT_MS});
  } catch {
    await fail(`timed out waiting for ${what}`);
  }
}

// The program waits in a key read, with everything it wrote drawn.
const waitReading = () => waitUntil('the program to wait for a key', (now) => now.state === 'reading');

async function typeLine(text) {
  await waitReading();
  if (text) await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

// What the display model shows after a whole run of KEYS, in a folder that holds FILES. The
// keyboard is a UTF-8 one, as the widget is, so KEYS go to the model as their UTF-8 bytes.
// The typist rests before each position of RESTS (from 0), as before a key typed after a lone
// Esc was taken as the Esc key.
function predict(keys, files = {}, rests = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavlorn-model-'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    const lines = execFileSync(screenModel, [String(COLUMNS), String(ROWS), '1', '1', keys],
      {cwd: dir, env: {...process.env, KAVLORN_MODEL_UTF8: '1', KAVLORN_MODEL_IDLE: rests.join(' ')}})
      .toString('latin1').split('\n');
    const [row, column] = lines[ROWS].replace('cursor ', '').split(' ').map(Number);
    const lost = lines.slice(ROWS + 1).filter((line) => line.startsWith('lost ')).map((line) => line.slice(5));
    return {rows: lines.slice(0, ROWS), cursor: {row, column}, lost};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The run has ended and the page shows the model's screen for KEYS, cell by cell, with the
// cursor where the model left it.
async function expectEndAsModel(keys, files, rests) {
  const model = predict(keys, files, rests);
  const what = 'the model\'s screen after the end:\n' +
    model.rows.map((row, r) => `${String(r + 1).padStart(2)} |${row}|`).join('\n') +
    `\n   cursor ${model.cursor.row} ${model.cursor.column}`;
  await waitUntil(what, (now) => now.state === 'ended' &&
    now.rows.every((row, r) => printable(row) === model.rows[r]) &&
    now.cursor.row === model.cursor.row && now.cursor.column === model.cursor.column);
  const status = await page.evaluate(() => kavlornPage.exitStatus());
  if (status !== 0) await fail(`exit status ${status}`);
  return model;
}

// After "Hit any key to return to system" on row ROW: the cursor is hidden after it, nothing
// follows, and one key ends the run.
async function expectKeyWaitThenEnd(row) {
  await waitReading();
  await waitCursor(row, 32, false);
  const now = await screen();
  if (!rowIs(now, row + 1, '')) await fail('something was written after the closing prompt');
  await page.keyboard.type('x');
}

// A fresh run: the first, or the next after the end, started by the Run again button or, with
// BY_ENTER, by Enter on the terminal.
async function freshRun(byEnter = false) {
  if ((await page.evaluate(() => kavlornPage.state())) === 'ended') {
    const runs = await page.evaluate(() => kavlornPage.runs());
    if (byEnter) await page.keyboard.press('Enter');
    else await page.click('#run-again');
    const now = await page.evaluate(() => kavlornPage.runs());
    if (now !== runs + 1) await fail(`${byEnter ? 'Enter' : 'Run again'} made run ${now}, not ${runs + 1}`);
  }
  await waitRows(1, ...BANNER, FIRST_PROMPT);
  await waitUntil('nothing below the first prompt', (now) => now.rows.slice(6).every((row) => /^ *$/.test(row)));
  await waitCursor(6, 30, true);
}

// The private resident memory of Chromium's renderers, which are descendants of this process,
// in MB: their heaps, the program's among them, without the memory they share with the browser
// to hand it a file's bytes. With COLLECTED, after a garbage collection in the page.
async function rendererMegabytes(collected) {
  if (collected) await page.evaluate(() => window.gc());
  const parents = new Map();
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // A process that has gone since the listing.
    }
  }
  const ours = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === process.pid) return true;
    return false;
  };
  let kib = 0;
  for (const pid of parents.keys()) {
    try {
      if (!ours(pid) || !fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('--type=renderer')) continue;
      kib += Number(/^RssAnon:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/status`, 'latin1'))[1]);
    } catch {
      // A process that has gone since the listing.
    }
  }
  return kib / 1024;
}

// ---------------------------------------------------------------------------------------------
// Cases

const cases = {
  async keyboard_fit_with_redo() {
    await freshRun();
    await typeLine('n');
    await waitRows(7, 'Enter x,y:', 'x(1) = ');
    await typeLine('abc');
    await waitRows(8, 'x(1) = abc', '', 'Redo from start');
    await typeLine('1');
    await waitRows(11, '1', 'y(1) = ');
    for (const line of ['3', '', '2', '5', 'n']) await typeLine(line);
    await waitRows(17, 'Number of points read =  2 ', 'intercept =  1 ', 'slope =      2 ');
    await expectEndAsModel('n\rabc\r1\r3\r\r2\r5\rn\r');
  },

  // The editing keys of the terminal tests, with the cursor's shape for overwrite and insert.
  async editing_keys() {
    await freshRun();
    await typeLine('n');
    await waitRows(8, 'x(1) = ');
    await waitReading();
    for (const key of ['2', '5', 'ArrowLeft', '7']) await page.keyboard.press(key);
    await waitRows(8, 'x(1) = 27');
    await waitCursor(8, 10, true, 'underline');
    for (const key of ['Home', 'Insert', '1']) await page.keyboard.press(key);
    await waitRows(8, 'x(1) = 127');
    await waitCursor(8, 9, true, 'block');
    for (const key of ['End', 'x', 'Backspace']) await page.keyboard.press(key);
    await waitRows(8, 'x(1) = 127');
    await waitCursor(8, 11, true);
    for (const key of ['Home', 'Delete', 'Control+ArrowRight', 'Space', '9', 'Control+ArrowLeft',
      'Control+ArrowLeft']) {
      await page.keyboard.press(key);
    }
    await waitRows(8, 'x(1) = 27 9');
    await waitCursor(8, 8, true);
    await page.keyboard.press('Delete');
    await page.keyboard.press('Enter');
    await waitRows(8, 'x(1) = 7 9', 'y(1) = ');
    for (const line of ['3', '', '1', '1', 'n']) await typeLine(line);
    await expectEndAsModel(
      'n\r25\x1b[D7\x1b[H\x1b[2~1\x1b[Fx\x7f\x1b[H\x1b[3~\x1b[1;5C 9\x1b[1;5D\x1b[1;5D\x1b[3~\r3\r\r1\r1\rn\r');
  },

  // A character beyond ASCII comes from the widget as UTF-8: é is the one code page 437
  // character it names, in one cell, Backspace takes all of it, and €, which code page 437
  // lacks, types nothing.
  async typed_accented_letter() {
    await freshRun();
    await typeLine('n');
    await waitRows(8, 'x(1) = ');
    await waitReading();
    await page.keyboard.type('é');
    await waitRows(8, 'x(1) = é');
    await waitCursor(8, 9, true);
    await page.keyboard.press('Backspace');
    await page.keyboard.type('€1');
    await waitRows(8, 'x(1) = 1');
    await waitCursor(8, 9, true);
    await page.keyboard.press('Enter');
    for (const line of ['3', '', '2', '5', 'n']) await typeLine(line);
    await waitRows(14, 'Number of points read =  2 ', 'intercept =  1 ', 'slope =      2 ');
    await expectEndAsModel('n\ré\x7f€1\r3\r\r2\r5\rn\r');
  },

  // Ctrl-T's key row comes (by the key) and goes (by the page's button) without moving the
  // cursor; Esc erases what was typed;
  // Ctrl-C after typed text is the break, and a key ends the wait after it.
  async key_row_escape_and_break() {
    await freshRun();
    await waitReading();
    await page.keyboard.press('Control+t');
    await waitRows(25, KEY_LINE);
    await waitCursor(6, 30, true);
    await typeLine('n');
    await waitRows(8, 'x(1) = ');
    await waitReading();
    if (!rowIs(await screen(), 25, KEY_LINE)) await fail('the key row went with the line');
    // The page's button for the key the browser keeps, and the keys go on to the terminal.
    await page.click('#key-row');
    await waitRows(25, '');
    await waitCursor(8, 8, true);
    await page.keyboard.type('9876');
    await waitRows(8, 'x(1) = 9876');
    await page.keyboard.press('Escape');
    await waitRows(8, 'x(1) = ');
    await waitCursor(8, 8, true);
    await page.keyboard.type('12');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Control+c');
    await waitRows(8, 'x(1) = 12*Break*', 'Hit any key to return to system');
    await expectKeyWaitThenEnd(9);
    // A lone Esc typed in the model would take the next byte as its own, so the model
    // types what the screen shows after it: nothing.
    await expectEndAsModel('\x14n\r\x1412\x1b[D\x1b[D\x03');
  },

  async example_file() {
    await freshRun();
    await typeLine('');
    await waitRows(7, NAME_PROMPT);
    await typeLine('line.dat');
    await waitRows(8, 'Number of points read =  4 ', 'intercept =  1 ', 'slope =      2 ');
    await expectEndAsModel('\rline.dat\r', {'line.dat': fs.readFileSync(path.join(examplesDir, 'line.dat'))});
  },

  // A file from the picker, added while the program waits for its name.
  async picked_file() {
    await freshRun();
    await typeLine('');
    await waitRows(7, NAME_PROMPT);
    await page.setInputFiles('#picker', {name: 'picked.dat', mimeType: 'text/plain', buffer: Buffer.from(POINTS)});
    await waitUntil('picked.dat in the list of files', () => true);
    await page.waitForFunction(() => kavlornPage.files().includes('picked.dat'), null, {timeout: WAIT_MS});
    await typeLine('PICKED.DAT');
    await waitRows(8, 'Number of points read =  3 ', 'intercept =  1 ', 'slope =      2 ');
    await expectEndAsModel('\rPICKED.DAT\r', {'picked.dat': POINTS});
  },

  // A file dropped on the page while the program waits for its name.
  async dropped_file() {
    await freshRun();
    await typeLine('');
    await waitRows(7, NAME_PROMPT);
    const transfer = await page.evaluateHandle((text) => {
      const data = new DataTransfer();
      data.items.add(new File([text], 'dropped.dat', {type: 'text/plain'}));
      return data;
    }, '2 1\r\n4 2\r\n');
    await page.dispatchEvent('#terminal', 'dragover', {dataTransfer: transfer});
    await page.dispatchEvent('#terminal', 'drop', {dataTransfer: transfer});
    await page.waitForFunction(() => kavlornPage.files().includes('dropped.dat'), null, {timeout: WAIT_MS});
    await typeLine('dropped.dat');
    await waitRows(8, 'Number of points read =  2 ', 'intercept =  0 ', 'slope =      .5 ');
    await expectEndAsModel('\rdropped.dat\r', {'dropped.dat': '2 1\r\n4 2\r\n'});
  },

  // 5,000 files dropped at once while the program waits for a name: each is listed with one
  // item of its own (the items listed before stay as they were), and the last name listed
  // opens at once.
  async five_thousand_dropped_files() {
    await freshRun();
    await typeLine('');
    await waitRows(7, NAME_PROMPT);
    const firstItem = await page.evaluateHandle(() => document.querySelector('#files li'));
    const transfer = await page.evaluateHandle((text) => {
      const data = new DataTransfer();
      for (let i = 0; i < 5000; i++) data.items.add(new File([text], `m${i}.dat`, {type: 'text/plain'}));
      return data;
    }, POINTS);
    const dropped = Date.now();
    await page.dispatchEvent('#terminal', 'drop', {dataTransfer: transfer});
    await waitInPage('m4999.dat in the list', () => [...document.querySelectorAll('#files li')].some((item) =>
      item.textContent === 'm4999.dat'));
    console.log(`     5,000 dropped files listed ${Date.now() - dropped} ms after the drop`);
    const items = await page.evaluate(() => document.querySelectorAll('#files li').length);
    const files = await page.evaluate(() => kavlornPage.files().length);
    if (items !== files) await fail(`${items} items listed for ${files} files`);
    if (!(await firstItem.evaluate((item) => item.isConnected))) await fail('the list was built again');
    await typeLine('m4999.dat');
    await waitRows(8, 'Number of points read =  3 ', 'intercept =  1 ', 'slope =      2 ');
    await expectEndAsModel('\rm4999.dat\r', {'m4999.dat': POINTS});
  },

  // A 200 MB file, built in the page, fitted three times: the program reads it in pieces as it
  // goes, so at the end of every run the renderers hold at most 16 MB more than once the file
  // was on drive C:.
  async big_file_read_in_pieces() {
    const transfer = await page.evaluateHandle(async () => {
      const big = new File(Array(200).fill('1 3\r\n2 5\r\n'.repeat(100000)), 'big.dat');
      // Its bytes have reached the browser's store of files.
      await big.slice(0, 1).arrayBuffer();
      const data = new DataTransfer();
      data.items.add(big);
      return data;
    });
    await page.dispatchEvent('#terminal', 'drop', {dataTransfer: transfer});
    await transfer.dispose();
    await waitInPage('big.dat on drive C:', () => kavlornPage.files().includes('big.dat'));
    const before = await rendererMegabytes(true);
    const ends = [];
    for (let run = 0; run < 3; run++) {
      await freshRun();
      await typeLine('');
      await typeLine('big.dat');
      await waitRows(8, 'Number of points read =  1000 ', 'intercept =  1 ', 'slope =      2 ');
      await waitUntil('the end', (now) => now.state === 'ended');
      ends.push(await rendererMegabytes(false));
    }
    console.log(`     renderers ${before.toFixed(0)} MB with the 200 MB file added, ` +
      `${ends.map((mb) => mb.toFixed(0)).join(', ')} MB at the end of each fit`);
    const most = Math.max(...ends);
    if (most - before > 16) await fail(`the renderers grew by ${(most - before).toFixed(0)} MB`);
  },

  // A file larger than drive C: holds (4 GiB, a sparse file on this disk) is refused with a
  // message, and the program goes on waiting for its name.
  async too_large_file_refused() {
    await freshRun();
    await typeLine('');
    await waitRows(7, NAME_PROMPT);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavlorn-large-'));
    try {
      const huge = path.join(dir, 'huge.dat');
      fs.writeFileSync(huge, '');
      fs.truncateSync(huge, 2 ** 32);
      await page.setInputFiles('#picker', huge);
      await waitInPage('the refusal of huge.dat', () => /Not added \(4 GiB or more.*\): huge\.dat/.test(
        document.getElementById('status').textContent));
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
    if (await page.evaluate(() => kavlornPage.files().includes('huge.dat'))) await fail('huge.dat was added');
    await typeLine('huge.dat');
    await waitUntil('the report of the refused file', (now) =>
      /^File not found in module KAVLORN/.test(now.rows[8]));
    await expectKeyWaitThenEnd(11);
    await expectEndAsModel('\rhuge.dat\r');
  },

  // A picked file changed on the user's disk after it was added can no longer be read: the read
  // fails with the report of a refused read, never a hang.
  async file_changed_after_it_was_added() {
    await freshRun();
    await typeLine('');
    await waitRows(7, NAME_PROMPT);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavlorn-changed-'));
    try {
      const changed = path.join(dir, 'changed.dat');
      fs.writeFileSync(changed, POINTS);
      await page.setInputFiles('#picker', changed);
      await waitInPage('changed.dat on drive C:', () => kavlornPage.files().includes('changed.dat'));
      fs.writeFileSync(changed, POINTS + POINTS);
      fs.utimesSync(changed, new Date(), new Date(Date.now() + 60000));
      await typeLine('changed.dat');
      await waitUntil('the report of the refused read', (now) =>
        /^Path\/File access error in module KAVLORN {2}at address [0-9A-F]{4}:[0-9A-F]{4} *$/.test(now.rows[8]));
      await expectKeyWaitThenEnd(11);
      await waitUntil('the end', (now) => now.state === 'ended');
    } finally {
      fs.rmSync(dir, {recursive: true, force: true});
    }
  },

  async missing_file() {
    await freshRun(true);
    await typeLine('');
    await typeLine('nosuch.dat');
    await waitRows(7, `${NAME_PROMPT}nosuch.dat`, '');
    await waitUntil('the report of the missing file', (now) =>
      /^File not found in module KAVLORN {2}at address [0-9A-F]{4}:[0-9A-F]{4} *$/.test(now.rows[8]) &&
      rowIs(now, 10, '') && rowIs(now, 11, 'Hit any key to return to system'));
    await expectKeyWaitThenEnd(11);
    await expectEndAsModel('\rnosuch.dat\r');
  },
};

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// The site around the console: each case in a browser context of its own, as a new visitor's.

const DESKTOP = {viewport: {width: 1280, height: 800}};
const PHONE = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const SMALL_PHONE = {viewport: {width: 320, height: 640}, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const NARROW_WINDOW = {viewport: {width: 390, height: 760}};
const EXAMPLES = fs.readdirSync(examplesDir).filter((name) => name.endsWith('.dat')).sort();
const TOUCH_KEYS = ['Esc', 'Tab', 'Ins', 'Del', 'Home', 'End', '←', '→', 'Ctrl ←', 'Ctrl →', 'Ctrl End',
  'Ctrl T', 'Ctrl C', 'Enter'];

let site;

// FN(page, context) on a fresh page of a context of its own (OPTIONS), opened at URL (the
// site's page by default) and, on the site's page, started; the page is the one the helpers
// above read while FN runs. PREPARE(context) comes first.
async function inContext(options, fn, url = site.url, prepare = async () => {}) {
  const context = await site.newContext(options);
  const outer = page;
  try {
    await prepare(context);
    page = await context.newPage();
    watch(page);
    await page.goto(url);
    if (!url.endsWith('.html')) {
      await page.waitForFunction(() => kavlornPage.state() === 'reading', null, {timeout: WAIT_MS});
    }
    return await fn(page, context);
  } finally {
    page = outer;
    await context.close();
  }
}

// Geometry of the page as a visitor sees it, in CSS pixels.
function layout() {
  return page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
    return {
      width: innerWidth,
      scrollWidth: document.documentElement.scrollWidth,
      text: box('.xterm-screen'),
      panel: box('aside'),
      fontSize: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
      rowsShown: document.querySelectorAll('.xterm-rows > div').length,
      touchKeys: [...document.querySelectorAll('#touch-keys button')].filter((b) => b.offsetParent)
        .map((b) => b.textContent),
    };
  });
}

// No serious or critical finding of axe-core, run in the page itself from the local copy.
async function expectAccessible(where) {
  await page.addScriptTag({path: axePath});
  const found = await page.evaluate(async () => (await axe.run(document, {resultTypes: ['violations']}))
    .violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
  if (found.length) await fail(`axe-core on ${where}:\n  ${found.join('\n  ')}`);
}

// The text of a run as the page saves it: the rows that scrolled off, then the screen's rows,
// each without its trailing blanks, the blank rows after the last written one left out.
function transcriptOf(model) {
  const lines = [...model.lost, ...model.rows.map((row) => row.replace(/ +$/, ''))];
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines.map((line) => line + '\n').join('');
}

// A fit of points typed at the keyboard, long enough to scroll: what the page shows and saves.
const SCROLLING_FIT = 'n\r' + Array.from({length: 6}, (_, i) => `${i + 1}\r${2 * i + 3}\r\r`).join('') +
  '7\r15\rn\r';

async function typeKeys(keys) {
  for (const line of keys.split('\r').slice(0, -1)) await typeLine(line);
}

async function filesOnPage() {
  return page.evaluate(() => kavlornPage.files());
}

const siteCases = {
  // A heading, what the program does, how to use it and the manual; 80 by 25 at every width,
  // never cut and never scrolled sideways; the panel beside the console or below it.
  async explains_itself_at_every_width() {
    for (const [name, options, panelBeside] of [['1280x800', DESKTOP, true], ['390x844', PHONE, false],
      ['320x640', SMALL_PHONE, false]]) {
      await inContext(options, async () => {
        const text = await page.textContent('body');
        for (const words of ['kavlorn: the least-squares line', 'least squares', 'Enter alone answers Yes',
          'name a file', 'Editing keys', 'The manual']) {
          if (!text.includes(words)) await fail(`${name}: the page does not say "${words}"`);
        }
        // The console takes its size once the widget has measured its font.
        const faults = (at) => [
          // A phone lays out a page too wide for it at its width and zooms out.
          at.width !== options.viewport.width && `laid out ${at.width} px wide`,
          at.scrollWidth > at.width && 'the page scrolls sideways',
          (at.text.left < 0 || at.text.right > at.width) && 'the console is cut',
          at.rowsShown !== ROWS && `${at.rowsShown} rows shown`,
          panelBeside !== (at.panel.left >= at.text.right) && 'the panel is misplaced',
          !panelBeside && at.panel.top < at.text.bottom && 'the panel is not below the console',
          // Where there is room the console has its full size; where not, it fills the width.
          (panelBeside ? at.fontSize !== 16 : at.text.width < at.width * 0.8) &&
            'the console is not as large as the width allows',
        ].filter(Boolean);
        const deadline = Date.now() + WAIT_MS;
        for (let at = await layout(); faults(at).length; at = await layout()) {
          if (Date.now() > deadline) await fail(`${name}: ${faults(at).join(', ')}: ${JSON.stringify(at)}`);
          await new Promise((resolve) => setTimeout(resolve, 25));
        }
        // Once fitted, the console stays as it is: no change of its font over ten frames.
        const changes = await page.evaluate(() => new Promise((resolve) => {
          let count = 0;
          const observer = new MutationObserver(() => count++);
          observer.observe(document.querySelector('.xterm-rows'), {attributes: true, attributeFilter: ['style']});
          let frames = 0;
          const frame = () => (++frames === 10 ? (observer.disconnect(), resolve(count)) : requestAnimationFrame(frame));
          requestAnimationFrame(frame);
        }));
        if (changes) await fail(`${name}: the console's font changed ${changes} times after it was fitted`);
        await page.screenshot({path: path.join(path.dirname(screenshot), `page_${name}.png`)});
      });
    }
    const manual = await page.evaluate(async () => (await fetch('manual.html')).text());
    for (const words of ['EDITING KEYS', 'Redo from start', 'Back to kavlorn']) {
      if (!manual.includes(words)) await fail(`the manual lacks "${words}"`);
    }
  },

  // The same keys in a narrow desktop window give the model's screens, as in a wide one.
  async narrow_window_as_model() {
    await inContext(NARROW_WINDOW, async () => {
      await cases.keyboard_fit_with_redo();
      await cases.editing_keys();
      const at = await layout();
      if (at.scrollWidth > at.width || at.text.right > at.width) await fail(`cut: ${JSON.stringify(at)}`);
      if (at.touchKeys.length) await fail('a window with a keyboard shows the touch keys');
    });
  },

  // On a phone every key it lacks is a button under the console, named as a PC keyboard names
  // it, and each types what that key types: a run through them ends as the model's.
  async touch_keys_as_model() {
    await inContext(PHONE, async () => {
      const at = await layout();
      if (at.touchKeys.join() !== TOUCH_KEYS.join()) await fail(`touch keys: ${at.touchKeys.join(' ')}`);
      for (const name of TOUCH_KEYS) {
        if ((await page.getByRole('button', {name, exact: true}).count()) !== 1) await fail(`no button named ${name}`);
      }
      if (at.text.bottom > (await page.locator('#touch-keys').boundingBox()).y) await fail('the keys are not under the console');
      await page.evaluate(() => document.activeElement.blur());
      await page.tap('#terminal');
      if (!(await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea')))) {
        await fail('a tap on the console does not give it the keyboard');
      }
      // [text, keys tapped]... each entry ends with the Enter button; KEYS are their bytes.
      const key = Object.fromEntries(TOUCH_KEYS.map((name, i) => [name, ['\x1b', '\t', '\x1b[2~', '\x1b[3~', '\x1b[H',
        '\x1b[F', '\x1b[D', '\x1b[C', '\x1b[1;5D', '\x1b[1;5C', '\x1b[1;5F', '\x14', '\x03', '\r'][i]]));
      const script = [['n'], ['12', '←', '3'], ['45', 'Home', '6'], [''], ['78', 'Home', '→', '9'],
        ['12', 'Home', 'Ins', '3'], [''], ['12', 'Home', 'Del'], ['34', 'Home', 'End', '5'], [''],
        ['1.2', 'Ctrl ←', '9'], ['1.2', 'Home', 'Ctrl →', '9'], [''], ['123', 'Home', 'Ctrl End', '4'],
        ['99', 'Esc', '5'], [''], ['1', 'Tab'], ['Ctrl T', '7', 'Ctrl T']];
      let keys = '';
      const rests = [];
      await freshRun();
      for (const line of script) {
        await waitReading();
        for (const part of line) {
          if (key[part] === undefined) {
            if (part) await page.keyboard.type(part);
            keys += part;
            continue;
          }
          await page.tap(`#touch-keys button:nth-child(${TOUCH_KEYS.indexOf(part) + 1})`);
          keys += key[part];
          // A lone Esc is the Esc key once nothing follows it for a while.
          if (part === 'Esc') {
            await waitUntil('Esc to erase the line', (now) => now.rows.some((row) => /^y\(\d\) = +$/.test(row)));
            rests.push(keys.length);
          }
        }
        await page.tap(`#touch-keys button:nth-child(${TOUCH_KEYS.length})`);
        keys += '\r';
      }
      await waitReading();
      await page.keyboard.type('5');
      await waitUntil('5 typed', (now) => now.rows.some((row) => row.startsWith('More data (Y/n)? 5')));
      rests.push(keys.length + 1);
      await page.tap(`#touch-keys button:nth-child(${TOUCH_KEYS.indexOf('Ctrl C') + 1})`);
      keys += '5\x03';
      await waitUntil('the closing prompt', (now) => now.state === 'reading' &&
        now.rows.some((row) => row.startsWith('Hit any key to return to system')));
      await page.keyboard.type('x');
      await expectEndAsModel(keys, {}, rests);
    }, site.url);
  },

  // With the keyboard alone: Shift-Tab leaves the console, Tab reaches every control, Enter
  // or Space works each (the file picker too), and Tab comes back to the console.
  async keyboard_only() {
    await inContext(DESKTOP, async () => {
      // Playwright takes over the file chooser only some time after it is first asked to.
      const chooser = page.waitForEvent('filechooser', {timeout: 4 * WAIT_MS});
      // Awaited below; a case that fails before then closes the page, which rejects it.
      chooser.catch(() => {});
      const controls = await page.evaluate(() => [...document.querySelectorAll('a[href], button, input')]
        .filter((e) => e.offsetParent || e.getClientRects().length).map((e) => e.id || e.textContent.trim()));
      const reached = [];
      for (let i = 0; i < 40; i++) {
        await page.keyboard.press('Shift+Tab');
        const here = await page.evaluate(() => {
          const e = document.activeElement;
          if (!e || e === document.body) return null;
          return e.classList.contains('xterm-helper-textarea') ? 'console' : (e.id || e.textContent.trim());
        });
        if (here === null || here === 'console') break;
        reached.push(here);
      }
      const missed = controls.filter((c) => !reached.includes(c));
      if (missed.length) await fail(`not reached by Shift-Tab from the console: ${missed.join(', ')} (reached ${reached.join(', ')})`);
      // Forward from the first control back into the console, then out to each control.
      const focusByTab = async (id) => {
        await page.focus('#terminal textarea');
        for (let i = 0; i < 40; i++) {
          await page.keyboard.press('Shift+Tab');
          if (await page.evaluate((want) => document.activeElement?.id === want, id)) return;
        }
        await fail(`#${id} not reached`);
      };
      await focusByTab('add-files');
      await page.keyboard.press('Enter');
      await (await chooser).setFiles({name: 'keyed.dat', mimeType: 'text/plain', buffer: Buffer.from(POINTS)});
      await page.waitForFunction(() => kavlornPage.files().includes('keyed.dat'), null, {timeout: WAIT_MS});
      await focusByTab('key-row');
      await page.keyboard.press('Space');
      await waitRows(25, KEY_LINE);
      // The button gives the keys back to the console, as after a click.
      await focusByTab('key-row');
      await page.keyboard.press('Enter');
      await waitRows(25, '');
      await focusByTab('screen-reader');
      await page.keyboard.press('Space');
      await page.waitForSelector('.xterm-accessibility', {timeout: WAIT_MS});
      await expectAccessible('the page in screen reader mode');
      await page.keyboard.press('Space');
      await page.waitForSelector('.xterm-accessibility', {state: 'detached', timeout: WAIT_MS});
      // Tab from the last control before the console goes into it, and the keys go on there.
      await page.keyboard.press('Tab');
      for (let i = 0; i < 20 && !(await page.evaluate(() =>
        document.activeElement?.classList.contains('xterm-helper-textarea'))); i++) {
        await page.keyboard.press('Tab');
      }
      await typeLine('');
      await typeLine('keyed.dat');
      await waitRows(8, 'Number of points read =  3 ', 'intercept =  1 ', 'slope =      2 ');
      await expectEndAsModel('\x14\x14\rkeyed.dat\r', {'keyed.dat': POINTS});
      await focusByTab('run-again');
      await page.keyboard.press('Enter');
      await waitUntil('a fresh run', (now) => now.state === 'reading' && rowIs(now, 6, FIRST_PROMPT));
    });
  },

  // The program starts while the examples are still on their way, and each can be named once
  // it has come.
  async examples_never_delay_the_start() {
    const held = [];
    await inContext(DESKTOP, async () => {
      if ((await filesOnPage()).length) await fail(`files before the examples came: ${await filesOnPage()}`);
      await typeLine('');
      await waitRows(7, NAME_PROMPT);
      const deadline = Date.now() + WAIT_MS;
      while (held.length < EXAMPLES.length) {
        if (Date.now() > deadline) await fail(`${held.length} examples asked for`);
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
      for (const route of held) await route.continue();
      await page.waitForFunction((n) => kavlornPage.files().length === n, EXAMPLES.length, {timeout: WAIT_MS});
      await typeLine('line.dat');
      await waitRows(8, 'Number of points read =  4 ', 'intercept =  1 ', 'slope =      2 ');
      await expectEndAsModel('\rline.dat\r', {'line.dat': fs.readFileSync(path.join(examplesDir, 'line.dat'))});
    }, site.url, (context) => context.route('**/examples/*.dat', (route) => held.push(route)));
  },

  async axe_finds_nothing_serious() {
    await inContext(DESKTOP, () => expectAccessible('the page at 1280x800'));
    await inContext(PHONE, () => expectAccessible('the page on a phone'));
    await inContext(DESKTOP, () => expectAccessible('the manual'), site.url + 'manual.html');
  },

  // The run's whole text, what scrolled off included, in one click: saved as a .txt file and
  // copied to the clipboard.
  async copy_and_save() {
    await inContext(DESKTOP, async (_, context) => {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: site.url});
      await freshRun();
      await typeKeys(SCROLLING_FIT);
      const model = await expectEndAsModel(SCROLLING_FIT);
      if (!model.lost.length) await fail('the run did not scroll');
      const want = transcriptOf(model);
      const [download] = await Promise.all([page.waitForEvent('download', {timeout: WAIT_MS}), page.click('#save-text')]);
      if (download.suggestedFilename() !== 'kavlorn-run.txt') await fail(`saved as ${download.suggestedFilename()}`);
      const saved = fs.readFileSync(await download.path(), 'utf8');
      if (saved !== want) await fail(`saved:\n${saved}\nnot:\n${want}`);
      await page.click('#copy-text');
      await page.waitForFunction(() => /copied/.test(document.getElementById('notice').textContent), null, {timeout: WAIT_MS});
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      if (copied !== want) await fail(`copied:\n${copied}\nnot:\n${want}`);
    });
  },

  // After one visit the page is the service worker's: offline, a reload starts it and a fit
  // of an example runs. The manifest makes it installable.
  async works_offline_after_a_visit() {
    await inContext(DESKTOP, async (_, context) => {
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: WAIT_MS});
      const cdp = await context.newCDPSession(page);
      // A context of its own is an incognito one, where nothing is installed; all else counts.
      const {errors, data} = await cdp.send('Page.getAppManifest');
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      const refusals = installabilityErrors.filter((error) => error.errorId !== 'in-incognito');
      if (errors.length || !data || refusals.length) {
        await fail(`not installable: ${JSON.stringify({errors, refusals})}`);
      }
      await context.setOffline(true);
      const response = await page.reload();
      if (!response.fromServiceWorker()) await fail('the reload did not come from the service worker');
      await page.waitForFunction(() => kavlornPage.state() === 'reading', null, {timeout: WAIT_MS});
      await cases.example_file();
      const manual = await page.evaluate(async () => (await fetch('manual.html')).ok);
      if (!manual) await fail('the manual is not there offline');
    });
  },

  // "Copy link" carries the files on drive C:; the link opened in a fresh browser starts with
  // them, and a fit reads one. Too many bytes give no link, and a message.
  async shared_link() {
    const link = await inContext(DESKTOP, async (_, context) => {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: site.url});
      await page.setInputFiles('#picker', [{name: 'picked.dat', mimeType: 'text/plain', buffer: Buffer.from(POINTS)},
        {name: '<img src=x onerror=alert(1)>.dat', mimeType: 'text/plain', buffer: Buffer.from('\x00\xff\r\n')}]);
      await page.waitForFunction(() => kavlornPage.files().includes('picked.dat'), null, {timeout: WAIT_MS});
      await page.click('#copy-link');
      await page.waitForFunction(() => /link .* copied/.test(document.getElementById('notice').textContent), null, {timeout: WAIT_MS});
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      await page.setInputFiles('#picker', {name: 'big.dat', mimeType: 'text/plain', buffer: Buffer.alloc(65 * 1024, 0x31)});
      await page.waitForFunction(() => kavlornPage.files().includes('big.dat'), null, {timeout: WAIT_MS});
      await page.click('#copy-link');
      await page.waitForFunction(() => /^No link: .*64 KB/.test(document.getElementById('notice').textContent), null, {timeout: WAIT_MS});
      return copied;
    });
    if (!link.startsWith(site.url + '#')) await fail(`the link is ${link.slice(0, 80)}`);
    await inContext(DESKTOP, async () => {
      const files = await filesOnPage();
      for (const name of ['picked.dat', '<img src=x onerror=alert(1)>.dat', ...EXAMPLES]) {
        if (!files.includes(name)) await fail(`the link's page lacks ${name}: ${files.join(', ')}`);
      }
      if (await page.locator('#files img').count()) await fail('a file name was taken as HTML');
      if (!(await page.textContent('#notice')).startsWith(`The link's ${2 + EXAMPLES.length} files are on drive C:`)) {
        await fail(`the notice is "${await page.textContent('#notice')}"`);
      }
      await freshRun();
      await typeLine('');
      await waitRows(7, NAME_PROMPT);
      await typeLine('PICKED.DAT');
      await waitRows(8, 'Number of points read =  3 ', 'intercept =  1 ', 'slope =      2 ');
      await expectEndAsModel('\rPICKED.DAT\r', {'picked.dat': POINTS});
      // Another link pasted into the same tab starts the page afresh from it.
      await page.evaluate(() => {
        location.hash = '#files&other.dat=MSAz';
      });
      await page.waitForFunction(() => kavlornPage.files().includes('other.dat') && kavlornPage.state() === 'reading',
        null, {timeout: WAIT_MS});
      if ((await filesOnPage()).includes('picked.dat')) await fail('the old link\'s files stayed');
    }, link);
  },

  // A link that is malformed or too long is refused whole, with a message, and the page starts
  // with the examples alone.
  async malformed_links_refused() {
    const b64 = (bytes) => Buffer.from(bytes).toString('base64url');
    for (const [fragment, why] of [
      ['nonsense', 'not a link to files'],
      ['files&a.dat=QQ&b.dat', 'NAME=BYTES'],
      ['files&a.dat=QQ&b.dat=Q', 'base64url'],
      ['files&a.dat=QR', 'base64url'],
      ['files&a.dat=Q+Q=', 'NAME=BYTES'],
      ['files&%E0%A4%A.dat=QQ', 'percent-encoded'],
      ['files&..=QQ', 'file name'],
      ['files&a%2Fb.dat=QQ', 'file name'],
      ['files&a.dat=QQ&a.dat=Qg', 'twice'],
      [`files&a.dat=${b64(Buffer.alloc(40000))}&b.dat=${b64(Buffer.alloc(30000))}`, '64 KB'],
      [`files&a.dat=${'A'.repeat(140000)}`, 'longer than a link'],
    ]) {
      await inContext(DESKTOP, async () => {
        const notice = await page.textContent('#notice');
        if (!notice.startsWith('The link was refused, no file of it added: ') || !notice.includes(why)) {
          await fail(`#${fragment.slice(0, 60)}: the notice is "${notice}", not one of ${why}`);
        }
        await page.waitForFunction((n) => kavlornPage.files().length === n, EXAMPLES.length, {timeout: WAIT_MS})
          .catch(async () => fail(`#${fragment.slice(0, 60)}: files ${(await filesOnPage()).join(', ')}`));
      }, `${site.url}#${fragment}`);
    }
  },
};

// ---------------------------------------------------------------------------------------------

const axePath = path.join(path.dirname(new URL(import.meta.url).pathname), '../../node_modules/axe-core/axe.min.js');
const executablePath = findChromium();
if (!executablePath) {
  console.log('SKIP: no chromium on PATH (or in CHROMIUM)');
  process.exit(77);
}
if (!fs.existsSync(screenModel)) {
  console.log(`FAIL: no display model at ${screenModel}: build screen_model natively first`);
  process.exit(1);
}
site = await openSite(siteDir, executablePath);
const outside = [];
// Every page of the test: no request beyond the site, no failed load, no error in the page.
function watch(p) {
  p.on('request', (request) => {
    if (!request.url().startsWith(site.url) && !request.url().startsWith('blob:')) outside.push(request.url());
  });
  p.on('response', (response) => {
    if (response.status() >= 400) failures.push(`${response.url()}: status ${response.status()}`);
  });
  p.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
}
try {
  page = site.page;
  watch(page);
  await page.goto(site.url);
  try {
    await page.waitForFunction(() => kavlornPage.state() === 'reading', null, {timeout: WAIT_MS});
  } catch {
    failures.unshift(`the page did not start (${await page.textContent('#status')})`);
  }
  if (!failures.length) await runCases();
  fs.mkdirSync(path.dirname(screenshot), {recursive: true});
  await page.screenshot({path: screenshot});
  console.log(`screenshot of the end state: ${screenshot}`);
  if (outside.length) failures.push(`requests beyond the page's server: ${outside.join(' ')}`);
} finally {
  await site.close();
}
if (failures.length) {
  console.log(`FAIL: ${failures.join(', ')}`);
  process.exit(1);
}
console.log('the page behaves as the terminal does');

// Runs one case: any error in it, a missing element or a timeout as much as a wrong screen, is
// that case's failure, and the next case goes on from a fresh run.
async function runCase(name, run) {
  try {
    await run();
    console.log(`ok   ${name}`);
  } catch (error) {
    console.log(`FAIL ${name}: ${error instanceof CaseFailure ? error.message : error.stack}`);
    failures.push(name);
    try {
      if ((await page.evaluate(() => kavlornPage.state())) !== 'ended') {
        await page.reload();
        await page.waitForFunction(() => kavlornPage.state() === 'reading', null, {timeout: WAIT_MS});
      }
    } catch (reloadError) {
      failures.push(`the page after ${name}: ${reloadError.message}`);
    }
  }
}

// After the load: its checks, then every case, each after the one before in the same page,
// then the cases of the site, each in a context of its own.
async function runCases() {
  const firstScreen = await (await page.waitForFunction(() => kavlornPage.firstScreenMs(), null,
    {timeout: WAIT_MS})).jsonValue();
  const focused = await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea'));
  if (!focused) failures.push('the terminal does not have the keyboard focus after the load');
  // The terminal's font, cut to code page 437, is the page's own and has loaded.
  const font = await page.evaluate(() => [...document.fonts].filter((face) => face.family.includes('Kavlorn 437'))
    .map((face) => face.status).join());
  if (font !== 'loaded') failures.push(`the terminal's font is not loaded (${font || 'no such face'})`);
  console.log(`first screen ${firstScreen.toFixed(0)} ms after the load began`);
  // KAVLORN_PAGE_CASES, when set, names the cases to run, separated by commas.
  const only = process.env.KAVLORN_PAGE_CASES?.split(',');
  for (const [name, run] of [...Object.entries(cases), ...Object.entries(siteCases)]) {
    if (!only || only.includes(name)) await runCase(name, run);
  }
}
