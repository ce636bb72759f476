// A fit of the 1000-point file (bench/make_points.sh) in the web page, under
// node and native, side by side: each round runs all three in a fresh random
// order, so the machine's noise falls on all alike. Figures are medians.
//
//   node bench/web_fit.mjs [NATIVE_KAVLORN [KAVLORN_JS [SITE_DIR]]]
//
// Defaults: build/release/kavlorn, build/web/kavlorn.js, build/web/site
// (cmake --preset release, cmake --preset web, and their builds). RUNS
// (default 21) sets the rounds. Chromium comes from PATH or CHROMIUM.
//
// A native or node run is the whole process, answers from standard input,
// output to a pipe; node's own start-up (node -e 0) is timed beside them. A
// page run is what Run again does: a fresh instance of the compiled module,
// the disk loaded, the answers typed (by Playwright's key events, a few ms
// each), the fit, the end; "page fit" is its part after the last key (the
// data file's name and Enter): the open, the reads, the fit and the report.
//
// The first screen, cold: from the start of the page's load to the program's first wait for a
// key, with the banner and the first prompt drawn, each load in a fresh browser context (no
// cache, no service worker). Beside it, in the same rounds and a random order, the same page
// with the widget showing the same text and no program (fixed_text.html, made for the run in a
// copy of the site), to the moment that text is drawn. Both count the moment after the frame
// that follows the widget's taking the text, when it is painted.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {findChromium, openSite} from '../tests/web/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const [native, kavlornJs, siteDir] = [
  process.argv[2] || path.join(root, 'build/release/kavlorn'),
  process.argv[3] || path.join(root, 'build/web/kavlorn.js'),
  process.argv[4] || path.join(root, 'build/web/site'),
].map((p) => path.resolve(p));
const RUNS = Number(process.env.RUNS || 21);
const ANSWERS = '\r\npoints.dat\r\n';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kavlorn-web-bench-'));
execFileSync('bash', [path.join(here, 'make_points.sh'), path.join(work, 'points.dat')]);
const benchSite = path.join(work, 'site');
fs.cpSync(siteDir, benchSite, {recursive: true});
fs.writeFileSync(path.join(benchSite, 'fixed_text.html'), fixedTextPage());

// The site's page with the program's scripts replaced by one that opens the widget as the page
// does and writes the text of the first screen.
function fixedTextPage() {
  const text = '************************************\r\nFind the least squares linear fit***\r\n' +
    '  y = a + b*x\r\n************************************\r\n\r\nRead data from a file (Y/n)? ';
  const script = `<script>
(async () => {
  const terminal = new Terminal({cols: 80, rows: 25, fontFamily: '"Kavlorn 437", monospace', fontSize: 16,
    cursorBlink: true, cursorStyle: 'block', scrollback: 1000});
  await document.fonts.load('16px "Kavlorn 437"');
  terminal.open(document.getElementById('terminal'));
  terminal.write(${JSON.stringify(text)}, () => requestAnimationFrame(() => setTimeout(() => {
    window.fixedFirstScreenMs = performance.now();
  })));
})();
</script>`;
  const page = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
  const scripts = /<script src="kavlorn_page\.js"><\/script>[^]*<script src="page\.js"><\/script>/;
  if (!scripts.test(page)) throw new Error('index.html: the program\'s scripts are not where they were');
  return page.replace(scripts, script);
}
const points = fs.readFileSync(path.join(work, 'points.dat'));

function timeProcess(command, args) {
  const start = process.hrtime.bigint();
  const result = spawnSync(command, args, {cwd: work, input: ANSWERS, env: {PATH: process.env.PATH}});
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: status ${result.status}`);
  return {ms, output: result.stdout.toString('latin1')};
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const executablePath = findChromium();
if (!executablePath) {
  console.error('web_fit.mjs: no chromium on PATH (or in CHROMIUM)');
  process.exit(2);
}
const site = await openSite(benchSite, executablePath);
const firstScreens = {page: [], 'fixed text': []};
const times = {native: [], node: [], 'node -e 0': [], page: [], 'page fit': []};
try {
  const {page} = site;
  await page.goto(site.url);
  await page.waitForFunction(() => kavlornPage.state() === 'reading');
  await page.setInputFiles('#picker', {name: 'points.dat', mimeType: 'text/plain', buffer: points});
  await page.waitForFunction(() => kavlornPage.files().includes('points.dat'));
  // The first run, already waiting, answers and ends; each timed run after it is a fresh one.
  await page.keyboard.type('\n');
  await page.keyboard.type('points.dat\n');
  await page.waitForFunction(() => kavlornPage.state() === 'ended');

  const expected = timeProcess(native, []).output;
  if (!expected.includes('Number of points read =  1000 ')) throw new Error('native: not 1000 points');
  if (timeProcess('node', [kavlornJs]).output !== expected) throw new Error('node: output differs');

  const runs = {
    native: () => timeProcess(native, []).ms,
    node: () => timeProcess('node', [kavlornJs]).ms,
    'node -e 0': () => timeProcess('node', ['-e', '0']).ms,
    page: async () => {
      await page.click('#run-again');
      await page.keyboard.type('\npoints.dat\n');
      await page.waitForFunction(() => kavlornPage.state() === 'ended', null, {polling: 'raf'});
      const rows = await page.evaluate(() => kavlornPage.screen().join('\n'));
      if (!rows.includes('Number of points read =  1000')) throw new Error('page: not 1000 points');
      const [whole, fit] = await page.evaluate(() => [kavlornPage.lastRunMs(), kavlornPage.lastKeyToEndMs()]);
      times['page fit'].push(fit);
      return whole;
    },
  };
  for (let round = 0; round < RUNS; round++) {
    const order = Object.keys(runs).sort(() => Math.random() - 0.5);
    for (const name of order) times[name].push(await runs[name]());
  }
  const firstScreen = {
    page: ['', () => window.kavlornPage?.firstScreenMs?.() ?? null],
    'fixed text': ['fixed_text.html', () => window.fixedFirstScreenMs ?? null],
  };
  for (let round = 0; round < RUNS; round++) {
    for (const name of Object.keys(firstScreen).sort(() => Math.random() - 0.5)) {
      const [file, shown] = firstScreen[name];
      const context = await site.newContext({serviceWorkers: 'block', viewport: {width: 1280, height: 800}});
      const fresh = await context.newPage();
      await fresh.goto(site.url + file);
      firstScreens[name].push(await (await fresh.waitForFunction(shown, null, {polling: 'raf'})).jsonValue());
      await context.close();
    }
  }
} finally {
  await site.close();
  fs.rmSync(work, {recursive: true, force: true});
}

const medians = Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
console.log(`median of ${RUNS} rounds, a 1000-point file fit`);
for (const [name, ms] of Object.entries(medians)) console.log(`  ${name.padEnd(10)} ${ms.toFixed(2).padStart(8)} ms`);
for (const [name, values] of Object.entries(firstScreens)) {
  console.log(`  first screen, ${name.padEnd(10)} ${median(values).toFixed(1).padStart(6)} ms after the load began ` +
    `(cold; ${Math.min(...values).toFixed(0)} to ${Math.max(...values).toFixed(0)} ms)`);
}
// Each round's own ratio as well: the machine's load drifts less within a round than over all.
const paired = firstScreens.page.map((ms, round) => ms / firstScreens['fixed text'][round]);
console.log(`  first screen, page / fixed text ${(median(firstScreens.page) / median(firstScreens['fixed text'])).toFixed(2)}` +
  ` (the median of each round's ratio ${median(paired).toFixed(2)})`);
const ratio = (a, b) => (medians[a] / medians[b]).toFixed(2);
console.log(`  node / native ${ratio('node', 'native')}, page / native ${ratio('page', 'native')}, ` +
  `page / node ${ratio('page', 'node')}, page fit / native ${ratio('page fit', 'native')}, ` +
  `node less its start-up / native ${((medians.node - medians['node -e 0']) / medians.native).toFixed(2)}`);
