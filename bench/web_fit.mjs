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
const site = await openSite(siteDir, executablePath);
const firstScreens = [];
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
  // The first screen: from the start of the page's load to the program's first wait for a
  // key, with the banner and the first prompt drawn; every file fetched again from the
  // server, as on a first visit.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  for (let round = 0; round < RUNS; round++) {
    await page.reload();
    await page.waitForFunction(() => kavlornPage.state() === 'reading');
    firstScreens.push(await page.evaluate(() => kavlornPage.firstScreenMs()));
  }
} finally {
  await site.close();
  fs.rmSync(work, {recursive: true, force: true});
}

const medians = Object.fromEntries(Object.entries(times).map(([name, values]) => [name, median(values)]));
console.log(`median of ${RUNS} rounds, a 1000-point file fit`);
for (const [name, ms] of Object.entries(medians)) console.log(`  ${name.padEnd(10)} ${ms.toFixed(2).padStart(8)} ms`);
console.log(`  the page's first screen ${median(firstScreens).toFixed(0)} ms after its load began ` +
  `(no cache; ${Math.min(...firstScreens).toFixed(0)} to ${Math.max(...firstScreens).toFixed(0)} ms)`);
const ratio = (a, b) => (medians[a] / medians[b]).toFixed(2);
console.log(`  node / native ${ratio('node', 'native')}, page / native ${ratio('page', 'native')}, ` +
  `page / node ${ratio('page', 'node')}, page fit / native ${ratio('page fit', 'native')}, ` +
  `node less its start-up / native ${((medians.node - medians['node -e 0']) / medians.native).toFixed(2)}`);
