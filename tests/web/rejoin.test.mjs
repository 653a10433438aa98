// A page reloaded in the middle of an online match comes straight back to the same board, while the
// other page shows the player reconnecting.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { goOnline, joinRoom, launch, makeRoom, onlinePage, serveSite, shown, stateOf, tapStill, textOf, TapPlayer }
  from './site.mjs';

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// Plays both pages by taps for steps rounds.
async function play(pages, steps) {
  const players = pages.map((page) => new TapPlayer(page));
  for (let i = 0; i < steps; ++i) {
    for (const p of players) await p.step();
    await pages[0].waitForTimeout(100);
  }
}

test('a page reloaded mid-match is back on the same board and the other page saw it reconnecting', async () => {
  const ann = await onlinePage(browser, site.url + '?seed=41&speed=4');
  const bea = await onlinePage(browser, site.url + '?seed=42&speed=4');
  await goOnline(ann, 'Ann', 2);
  await goOnline(bea, 'Bea', 3);
  await makeRoom(ann, 'again');
  await joinRoom(bea, 'again');
  await tapStill(ann, 'PlayerDetails/RowChange');
  await tapStill(ann, 'ColorChoiceCard/Blue');
  await ann.waitForTimeout(1500);
  await tapStill(ann, 'StartMatchButton');
  await shown(ann, 'Dice', 20000);
  await shown(bea, 'Dice', 20000);
  await play([ann, bea], 30);
  // The saved files reach the browser's storage every second.
  await bea.waitForTimeout(1500);

  const started = Date.now();
  await bea.reload();
  let reconnecting = false;
  const deadline = Date.now() + 20000;
  for (;;) {
    reconnecting ||= (await textOf(ann, 'RedAwayNoteText')).includes('reconnecting');
    const back = await bea.evaluate(() => window.Module && Module.ludoPage.started && window.ludoState());
    if (back && back.scene === 'GamePlay' && back.mine === 'Red' && !back.rebuilding) break;
    assert.ok(Date.now() < deadline, `the reloaded page is not back on the board: ${JSON.stringify(back)}`);
    await bea.waitForTimeout(50);
  }
  console.log(`reload to board: ${Date.now() - started} ms`);
  assert.ok(reconnecting, 'the other page showed the player reconnecting');

  await play([ann, bea], 30);
  // Nobody taps for a while: both boards come to rest on the same one.
  await ann.waitForTimeout(3000);
  const [a, b] = await Promise.all([ann, bea].map(stateOf));
  assert.equal(b.digest, a.digest);
  assert.equal(b.board, a.board);
  assert.equal(await textOf(ann, 'RedName'), 'Bea');
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bea.errors, []);
});
