// The page served and opened in headless Chromium, for the page's test and
// its benchmark: a static server of our own on the loopback address only,
// and Chromium as this machine allows it (no network, no first-run work, a
// fresh profile that goes at the end). No browser is ever downloaded.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {chromium} from 'playwright-core';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json',
  '.wasm': 'application/wasm', '.woff': 'font/woff', '.txt': 'text/plain', '.dat': 'text/plain',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

function serveSite(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The Chromium named by CHROMIUM, else the first on PATH; null without one.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

// SITE_DIR served and a blank page of a fresh Chromium: {page, url, newContext, close}.
// newContext(OPTIONS) is a browser context of its own (Playwright's options), as a fresh
// browser profile would be.
export async function openSite(siteDir, executablePath) {
  const server = await serveSite(path.resolve(siteDir));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    // A test measures memory after a collection of its own (window.gc).
    '--js-flags=--expose-gc'];
  // Chromium refuses to start as root with its sandbox on; users are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  let browser;
  try {
    // Playwright gives the browser a fresh profile of its own, gone at the end.
    browser = await chromium.launch({executablePath, args, headless: true});
  } catch (error) {
    server.close();
    throw error;
  }
  const context = await browser.newContext({viewport: {width: 1100, height: 620}});
  const page = await context.newPage();
  return {
    page,
    url: `http://127.0.0.1:${server.address().port}/`,
    newContext: (options) => browser.newContext(options),
    async close() {
      await browser.close();
      server.close();
    },
  };
}
