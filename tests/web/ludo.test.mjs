import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, menuReady, phoneContext, phonePage, serveSite, shown, tap, textOf } from './site.mjs';

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// The page position of the object at path, or null when it is not shown.
const where = (page, path) => page.evaluate((p) => Module.ludoPage.locate(p), path);

// Watches the board every frame until it offers Red something: the roll prompt's position (prompt), a
// choice of ghuti (the state with choosing set), or the result panel (panel). The watcher also counts
// the turns of Blue in window.blueTurns, since it sees every change of turn.
function offered(page, timeout) {
  return page.waitForFunction(() => {
    const s = window.ludoState();
    if (s.turn !== window.lastTurn) {
      window.lastTurn = s.turn;
      if (s.turn === 'Blue') window.blueTurns = (window.blueTurns || 0) + 1;
    }
    s.panel = Module.ludoPage.locate('WinnerPanel');
    s.prompt = s.turn === 'Red' && Module.ludoPage.locate('cahcha') ? Module.ludoPage.locate('Dice') : null;
    return s.panel || s.prompt || (s.turn === 'Red' && s.choosing) ? s : null;
  }, null, { polling: 'raf', timeout }).then((h) => h.jsonValue());
}

// Waits up to 3 s for the board to answer a tap (done() turns true in the page); false if it did not.
function answered(page, done) {
  return page.waitForFunction(done, null, { polling: 'raf', timeout: 3000 }).then(() => true, () => false);
}

// Taps the seat's player type until it reads type.
async function setSeat(page, colour, type) {
  for (let i = 0; i < 3 && (await textOf(page, `${colour}/Header/PlayerType`)) !== type; ++i)
    await tap(page, `${colour}/Header/PlayerType`);
  assert.equal(await textOf(page, `${colour}/Header/PlayerType`), type);
}

test('a local Ludo match against the computer is played by taps to the result panel', async () => {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  // Fixed dice, and game time at four times the clock so that the match takes a minute or two.
  await page.goto(site.url + '?seed=7&speed=4');
  await menuReady(page);
  await setSeat(page, 'Red', 'PLAYER');
  await setSeat(page, 'Blue', 'COMPUTER');
  await setSeat(page, 'Yellow', 'NONE');
  await setSeat(page, 'Green', 'NONE');
  await tap(page, 'StartButton');
  await shown(page, 'Dice');

  // Red is the person and taps only what the board offers: the dice while the roll prompt is up, and
  // a ghuti while the board waits for Red's choice (one of those that blink, or one in the home column,
  // which never blinks). Between taps the page watches the board every frame, and after each tap the
  // test waits for the board to answer it. Blue plays itself; the watcher counts its turns.
  const deadline = Date.now() + 10 * 60 * 1000;
  let rolls = 0, choiceTaps = 0, unanswered = 0, next = 0;
  for (;;) {
    const left = deadline - Date.now();
    assert.ok(left > 0, `no result after ${rolls} rolls by Red`);
    const s = await offered(page, left);
    if (s.panel) break;
    if (s.prompt) {
      await page.touchscreen.tap(s.prompt.x, s.prompt.y);
      ++rolls;
      if (!(await answered(page, () => !Module.ludoPage.locate('cahcha')))) ++unanswered;
      continue;
    }
    // The board waits for Red's ghuti: the blinking ones first, then those in the home column in turn.
    const home = s.board.split(' ').filter((g) => g.startsWith('Red') && g.endsWith('+home')).map((g) => g.split('@')[0]);
    const candidates = s.blinking.length ? s.blinking : home;
    assert.ok(candidates.length > 0, `the board waits for a choice but offers none: ${s.board}`);
    const name = candidates[next++ % candidates.length];
    const at = await where(page, name);
    if (!at) continue;
    await page.touchscreen.tap(at.x, at.y);
    ++choiceTaps;
    if (!(await answered(page, () => !window.ludoState().choosing))) ++unanswered;
  }
  const blueTurns = await page.evaluate(() => window.blueTurns);
  assert.ok(rolls >= 15, `Red rolled ${rolls} times`);  // four ghutis cannot come home in fewer
  assert.ok(choiceTaps > 0);
  assert.ok(unanswered <= (rolls + choiceTaps) / 10, `${unanswered} of ${rolls + choiceTaps} taps went unanswered`);
  assert.ok(blueTurns > 0);
  // The panel lists the winner first, with the rank badge.
  const first = await textOf(page, 'SpawnPanel/ListInfo/RowText');
  assert.ok(first.length > 0, 'the result panel has no rows');
  assert.ok(await where(page, 'MenuButton'));
  if (process.env.LUDO_SCREENSHOTS) {
    await page.waitForTimeout(1000);
    await page.screenshot({ path: `${process.env.LUDO_SCREENSHOTS}/web-results.png` });
  }
  console.log(`match over after ${rolls} rolls by Red, ${choiceTaps} taps on its ghutis and ${blueTurns} turns ` +
              `of Blue (${unanswered} taps unanswered); first: ${first}`);
  assert.deepEqual(page.errors, []);
  await context.close();
});
