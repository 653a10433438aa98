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

// Starts ludo-server on a free port of 127.0.0.1 serving the site folder, with options added to its
// command line; resolves to {url, port, log, close} once it listens. close() stops it with SIGTERM
// and waits for it.
export function serveSite(options = []) {
  return new Promise((done, fail) => {
    const server = spawn(serverProgram, ['--port', '0', '--site', siteFolder, ...options],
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
      done({ url: `http://127.0.0.1:${port[1]}/`, port: Number(port[1]), log: () => log,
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

// Online play: the steps two phones take to meet in a room through the test's ludo-server.

// Taps the object at path with a finger once it is shown and has stopped moving (panels slide in).
export async function tapStill(page, path, timeout = 15000) {
  let at = await shown(page, path, timeout);
  for (;;) {
    await page.waitForTimeout(250);
    const now = await shown(page, path, timeout);
    if (Math.abs(now.x - at.x) < 0.5 && Math.abs(now.y - at.y) < 0.5) break;
    at = now;
  }
  await page.touchscreen.tap(at.x, at.y);
}

// A phone page of the game in a context of its own, from url, once its menu is ready.
export async function onlinePage(browser, url) {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(url);
  await menuReady(page);
  return page;
}

// Picks the game (Ludo or Snake) on the menu's game screen and comes back to the main screen.
export async function chooseGame(page, game) {
  await tapStill(page, 'ChangeGameButton');
  await tapStill(page, game);
  await page.waitForTimeout(1500);
  if (!(await page.evaluate(() => Module.ludoPage.locate('OnlineButton')))) await tapStill(page, 'ChangeGameButton');
  await shown(page, 'OnlineButton');
}

// Opens online play and, once connected, takes the name and avatar.
export async function goOnline(page, name, avatar) {
  await tapStill(page, 'OnlineButton');
  await tapStill(page, 'OnlineNameField');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await tapStill(page, `OnlineAvatar${avatar}`);
  await tapStill(page, 'OnlineNameConfirm');
  await shown(page, 'CreateRoomButton');
}

// Types text into the field of a popup and confirms it.
export async function fillAndConfirm(page, panel, text) {
  await tapStill(page, `${panel}Field`);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await tapStill(page, `${panel}Confirm`);
}

// The maker creates the room named room and waits in its lobby.
export async function makeRoom(page, room) {
  await tapStill(page, 'CreateRoomButton');
  await fillAndConfirm(page, 'RoomCreatePanel', room);
  await shown(page, 'Lobby');
}

// Joins the room named room and waits in its lobby.
export async function joinRoom(page, room) {
  await tapStill(page, 'JoinRoomButton');
  await fillAndConfirm(page, 'RoomJoinPanel', room);
  await shown(page, 'Lobby');
}

// The game's state as the page reads it (window.ludoState()).
export function stateOf(page) {
  return page.evaluate(() => window.ludoState());
}

// What a player looks at before tapping: the game's state, where the result panel, the roll prompt
// and the dice are (null when not shown), and where this device's own ghutis are on the Ludo board.
function look(page) {
  return page.evaluate(() => {
    const s = window.ludoState();
    const at = (path) => Module.ludoPage.locate(path);
    s.panel = at('WinnerPanel');
    s.prompt = at('cahcha');
    s.dice = at('Dice');
    s.ghutis = s.scene === 'GamePlay' && s.mine ? [1, 2, 3, 4].map((k) => at(s.mine + k)) : [];
    return s;
  });
}

// A person playing an online match on page by taps: rolls whenever the board asks this device to,
// and when its roll leaves a choice, taps its own ghutis in turn until one of them is taken.
export class TapPlayer {
  constructor(page) {
    this.page = page;
    this.rolls = 0;
    this.choiceTaps = 0;
    this.next = 0;  // the ghuti to try next
  }

  // Looks at the board once and taps what the player would tap now; the state seen.
  async step() {
    const s = await look(this.page);
    if (s.panel) return s;
    if (s.prompt && s.dice) {
      await this.page.touchscreen.tap(s.dice.x, s.dice.y);
      ++this.rolls;
    } else if (s.turn === s.mine && s.ghutis.some((g) => g)) {
      for (let k = 0; k < 4; ++k, this.next = (this.next + 1) % 4) {
        const g = s.ghutis[this.next];
        if (!g) continue;
        await this.page.touchscreen.tap(g.x, g.y);
        ++this.choiceTaps;
        this.next = (this.next + 1) % 4;
        break;
      }
    }
    return s;
  }
}
