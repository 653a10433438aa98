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

  // Red is the person: roll whenever the board asks for it, and when the roll leaves a choice, tap
  // Red's ghutis until one of them moves. Blue plays itself.
  const deadline = Date.now() + 10 * 60 * 1000;
  let rolls = 0, choiceTaps = 0, blueTurns = 0, lastTurn = '';
  while (!(await where(page, 'WinnerPanel'))) {
    assert.ok(Date.now() < deadline, `no result after ${rolls} rolls by Red`);
    const turn = await textOf(page, 'TurnOffText');
    if (turn !== lastTurn && turn === 'Turn for:Blue') ++blueTurns;
    lastTurn = turn;
    if (turn === 'Turn for:Red') {
      if (await where(page, 'cahcha')) {
        const dice = await where(page, 'Dice');
        await page.touchscreen.tap(dice.x, dice.y);
        ++rolls;
        await page.waitForTimeout(150);
        continue;
      }
      for (let k = 1; k <= 4; ++k) {
        const at = await where(page, `Red${k}`);
        if (!at) continue;
        await page.touchscreen.tap(at.x, at.y);
        ++choiceTaps;
        if (await where(page, 'cahcha')) break;
      }
    }
    await page.waitForTimeout(100);
  }
  assert.ok(rolls >= 15, `Red rolled ${rolls} times`);  // four ghutis cannot come home in fewer
  assert.ok(choiceTaps > 0);
  assert.ok(blueTurns > 0);
  // The panel lists the winner first, with the rank badge.
  const first = await textOf(page, 'SpawnPanel/ListInfo/RowText');
  assert.ok(first.length > 0, 'the result panel has no rows');
  assert.ok(await where(page, 'MenuButton'));
  if (process.env.LUDO_SCREENSHOTS) {
    await page.waitForTimeout(1000);
    await page.screenshot({ path: `${process.env.LUDO_SCREENSHOTS}/web-results.png` });
  }
  console.log(`match over after ${rolls} rolls by Red and ${choiceTaps} taps on its ghutis; first: ${first}`);
  assert.deepEqual(page.errors, []);
  await context.close();
});
