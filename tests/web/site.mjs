// What the browser tests share: a real ludo-server serving the built site on a free loopback port, and a
// phone-sized page in the system's Chromium with helpers that tap the game's objects by name.
import { spawn } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const siteFolder = process.env.LUDO_SITE && resolve(process.env.LUDO_SITE);
if (!siteFolder) throw new Error('LUDO_SITE names the built site folder (make web builds it)');
const serverProgram = resolve(process.env.LUDO_SERVER ||
                              resolve(dirname(fileURLToPath(import.meta.url)), '../../build/server/ludo-server'));

// Starts ludo-server on a free port of 127.0.0.1 serving the site folder; resolves to {url, close}
// once it listens. close() stops it with SIGTERM and waits for it.
export function serveSite() {
  return new Promise((done, fail) => {
    const server = spawn(serverProgram, ['--port', '0', '--site', siteFolder],
                         { stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    const gone = new Promise((ended) => server.once('exit', ended));
    const timer = setTimeout(() => { server.kill('SIGKILL'); fail(new Error('ludo-server did not start: ' + log)); },
                             10000);
    server.once('error', (e) => { clearTimeout(timer); fail(e); });
    server.once('exit', (code) => { clearTimeout(timer); fail(new Error(`ludo-server ended (${code}): ${log}`)); });
    server.stderr.setEncoding('utf8');
    server.stderr.on('data', (text) => {
      log += text;
      const port = /open http:\/\/127\.0\.0\.1:(\d+)\//.exec(log);
      if (!port) return;
      clearTimeout(timer);
      done({ url: `http://127.0.0.1:${port[1]}/`, log: () => log,
             close: () => { server.kill('SIGTERM'); return gone; } });
    });
  });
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
