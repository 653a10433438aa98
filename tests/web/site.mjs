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

// Starts ludo-server on a free port of 127.0.0.1 serving the site folder (or folder), with options
// added to its command line; resolves to {url, port, log, close} once it listens. close() stops it
// with SIGTERM and waits for it.
export function serveSite(options = [], folder = siteFolder) {
  return new Promise((done, fail) => {
    const server = spawn(serverProgram, ['--port', '0', '--site', folder, ...options],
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

// A browser context shaped like a phone (390 x 844 points at twice the density unless shape says).
export function phoneContext(browser, shape = {}) {
  return browser.newContext({ viewport: { width: shape.width || 390, height: shape.height || 844 },
                              deviceScaleFactor: shape.scale || 2, isMobile: true, hasTouch: true });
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

// A person on this device playing colour on a local Ludo board by taps, tapping only what the board
// offers: the dice while the roll prompt is up, and a ghuti while the board waits for the colour's
// choice (one of those that blink, or one in the home column, which never blinks). Between taps the
// page watches the board every frame, and after each tap the tapper waits for the board to answer it.
// The watcher counts every colour's turns in window.turnsSeen, since it sees each change of turn.
export class LocalTapper {
  constructor(page, colour) {
    this.page = page;
    this.colour = colour;
    this.rolls = 0;
    this.choiceTaps = 0;
    this.unanswered = 0;  // taps the board did not answer within 3 s
    this.next = 0;        // the ghuti to try next when the board offers several
  }

  // Plays until the result panel shows (true) or stop() turns true (false); fails after timeout ms.
  async play(timeout, stop = () => false) {
    const deadline = Date.now() + timeout;
    while (!stop()) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`no result after ${this.rolls} rolls by ${this.colour}`);
      const s = await this.offered(Math.min(left, 1000));
      if (!s) continue;
      if (s.panel) return true;
      if (s.prompt) {
        await this.page.touchscreen.tap(s.prompt.x, s.prompt.y);
        ++this.rolls;
        if (!(await this.answered(() => !Module.ludoPage.locate('cahcha')))) ++this.unanswered;
        continue;
      }
      const home = s.board.split(' ').filter((g) => g.startsWith(this.colour) && g.endsWith('+home'))
                                    .map((g) => g.split('@')[0]);
      const candidates = s.blinking.length ? s.blinking : home;
      if (!candidates.length) throw new Error(`the board waits for a choice but offers none: ${s.board}`);
      const at = s.places[candidates[this.next++ % candidates.length]];
      if (!at) continue;
      await this.page.touchscreen.tap(at.x, at.y);
      ++this.choiceTaps;
      if (!(await this.answered(() => !window.ludoState().choosing))) ++this.unanswered;
    }
    return false;
  }

  // Watches the board every frame for up to timeout ms until it offers the colour something: the
  // state seen, with the result panel's position (panel), the dice's while the roll prompt is up
  // (prompt), and the page positions of the colour's ghutis (places); null if nothing came.
  offered(timeout) {
    return this.page.waitForFunction((colour) => {
      const s = window.ludoState();
      window.turnsSeen ??= {};
      if (s.turn !== window.lastTurn) {
        window.lastTurn = s.turn;
        window.turnsSeen[s.turn] = (window.turnsSeen[s.turn] || 0) + 1;
      }
      const at = (path) => Module.ludoPage.locate(path);
      s.panel = at('WinnerPanel');
      s.prompt = s.turn === colour && at('cahcha') ? at('Dice') : null;
      if (!s.panel && !s.prompt && !(s.turn === colour && s.choosing)) return null;
      s.places = {};
      for (let k = 1; k <= 4; ++k) s.places[colour + k] = at(colour + k);
      return s;
    }, this.colour, { polling: 'raf', timeout }).then((h) => h.jsonValue(), () => null);
  }

  // Waits up to 3 s for the board to answer a tap (done() turns true in the page); false if it did not.
  answered(done) {
    return this.page.waitForFunction(done, null, { polling: 'raf', timeout: 3000 }).then(() => true, () => false);
  }
}
