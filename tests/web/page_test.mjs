// The page in a real browser: headless Chromium, driven through the page's
// own key events, mouse and file inputs, for whole runs of kavlorn. Each
// screen it reads back (every cell and the cursor) is compared with the one
// the display model predicts for the same keys (tests/terminal's
// screen_model), and the rows that matter are checked by their text as the
// terminal tests check them.
//
//   node page_test.mjs SITE_DIR SCREEN_MODEL EXAMPLES_DIR SCREENSHOT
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
function predict(keys, files = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavlorn-model-'));
  try {
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), bytes);
    const lines = execFileSync(screenModel, [String(COLUMNS), String(ROWS), '1', '1', keys],
      {cwd: dir, env: {...process.env, KAVLORN_MODEL_UTF8: '1'}})
      .toString('latin1').split('\n');
    const [row, column] = lines[ROWS].replace('cursor ', '').split(' ').map(Number);
    return {rows: lines.slice(0, ROWS), cursor: {row, column}};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The run has ended and the page shows the model's screen for KEYS, cell by cell, with the
// cursor where the model left it.
async function expectEndAsModel(keys, files) {
  const model = predict(keys, files);
  const what = 'the model\'s screen after the end:\n' +
    model.rows.map((row, r) => `${String(r + 1).padStart(2)} |${row}|`).join('\n') +
    `\n   cursor ${model.cursor.row} ${model.cursor.column}`;
  await waitUntil(what, (now) => now.state === 'ended' &&
    now.rows.every((row, r) => printable(row) === model.rows[r]) &&
    now.cursor.row === model.cursor.row && now.cursor.column === model.cursor.column);
  const status = await page.evaluate(() => kavlornPage.exitStatus());
  if (status !== 0) await fail(`exit status ${status}`);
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

const executablePath = findChromium();
if (!executablePath) {
  console.log('SKIP: no chromium on PATH (or in CHROMIUM)');
  process.exit(77);
}
if (!fs.existsSync(screenModel)) {
  console.log(`FAIL: no display model at ${screenModel}: build screen_model natively first`);
  process.exit(1);
}
const site = await openSite(siteDir, executablePath);
try {
  page = site.page;
  const outside = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(site.url)) outside.push(request.url());
  });
  page.on('response', (response) => {
    if (response.status() >= 400) failures.push(`${response.url()}: status ${response.status()}`);
  });
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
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

// After the load: its checks, then every case, each after the one before in the same page.
async function runCases() {
  const firstScreen = await page.evaluate(() => kavlornPage.firstScreenMs());
  const focused = await page.evaluate(() => document.activeElement?.classList.contains('xterm-helper-textarea'));
  if (!focused) failures.push('the terminal does not have the keyboard focus after the load');
  // The terminal's font, cut to code page 437, is the page's own and has loaded.
  const font = await page.evaluate(() => [...document.fonts].filter((face) => face.family.includes('Kavlorn 437'))
    .map((face) => face.status).join());
  if (font !== 'loaded') failures.push(`the terminal's font is not loaded (${font || 'no such face'})`);
  console.log(`first screen ${firstScreen.toFixed(0)} ms after the load began`);
  for (const [name, run] of Object.entries(cases)) {
    try {
      await run();
      console.log(`ok   ${name}`);
    } catch (error) {
      if (!(error instanceof CaseFailure)) throw error;
      console.log(`FAIL ${name}: ${error.message}`);
      failures.push(name);
      // The next case starts from a run of its own.
      if ((await page.evaluate(() => kavlornPage.state())) !== 'ended') {
        await page.reload();
        await page.waitForFunction(() => kavlornPage.state() === 'reading', null, {timeout: WAIT_MS});
      }
    }
  }
}
