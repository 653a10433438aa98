// What the browser tests share: a static server for the built site on a free loopback port, and a
// phone-sized page in the system's Chromium with helpers that tap the game's objects by name.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { chromium } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export const siteFolder = process.env.LUDO_SITE && resolve(process.env.LUDO_SITE);
if (!siteFolder) throw new Error('LUDO_SITE names the built site folder (make web builds it)');

// Serves the site folder on 127.0.0.1; resolves to {url, close}.
export function serveSite() {
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(siteFolder, path === '/' ? 'index.html' : path);
    if (!file.startsWith(siteFolder + sep)) return res.writeHead(404).end();
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () =>
    done({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

// The system's Chromium, headless.
export function launch() {
  return chromium.launch({ executablePath: process.env.LUDO_CHROMIUM || '/usr/bin/chromium',
                           args: ['--no-sandbox'] });
}

// A phone-sized touch page (390 x 844 points at twice the density) in context, with the page's
// errors collected in page.errors.
export async function phonePage(context) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  return page;
}

// A browser context shaped like a phone.
export function phoneContext(browser) {
  return browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                              isMobile: true, hasTouch: true });
}

// Waits until the object at path is shown; its page position.
export async function shown(page, path, timeout = 15000) {
  const handle = await page.waitForFunction(
    (p) => window.Module && Module.ludoPage.started && Module.ludoPage.locate(p), path, { timeout });
  return handle.jsonValue();
}

// Taps the object at path with a finger once it is shown.
export async function tap(page, path) {
  const at = await shown(page, path);
  await page.touchscreen.tap(at.x, at.y);
}

// The text the object at path shows.
export function textOf(page, path) {
  return page.evaluate((p) => Module.ludoPage.textOf(p), path);
}

// Waits until the menu is up and has finished sliding in, so that taps land where its objects rest.
export async function menuReady(page) {
  await shown(page, 'StartButton');
  await page.waitForTimeout(1500);
}
