import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { LocalTapper, launch, menuReady, phoneContext, phonePage, serveSite, shown, tap, textOf } from './site.mjs';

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

  // Red is the person, tapping only what the board offers; Blue plays itself.
  const red = new LocalTapper(page, 'Red');
  assert.ok(await red.play(10 * 60 * 1000));
  const { rolls, choiceTaps, unanswered } = red;
  const blueTurns = await page.evaluate(() => window.turnsSeen.Blue);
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
