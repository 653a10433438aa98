// A room of four through the real ludo-server that serves the game: four phone pages meet in a named
// room of four, each takes a colour of its own, and they play a whole snakes-and-ladders match by
// taps, every page ending on the same result, with a row for every place, and the same board.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chooseGame, fillAndConfirm, goOnline, joinRoom, launch, onlinePage, serveSite, shown, stateOf, tapStill,
         TapPlayer } from './site.mjs';

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

test('four browser pages play a whole online match in a room of four and end on the same result', async () => {
  const names = ['Ann', 'Bea', 'Cid', 'Dee'];
  const colours = ['Red', 'Blue', 'Yellow', 'Green'];
  const pages = [];
  for (let i = 0; i < 4; ++i) pages.push(await onlinePage(browser, site.url + `?seed=${31 + i}&speed=4`));
  await chooseGame(pages[0], 'Snake');
  for (let i = 0; i < 4; ++i) await goOnline(pages[i], names[i], i + 2);
  // Ann makes the room for four; the others each pick the colour of their place on the rooms screen
  // and join it.
  await tapStill(pages[0], 'CreateRoomButton');
  await tapStill(pages[0], 'RoomSize4');
  await fillAndConfirm(pages[0], 'RoomCreatePanel', 'four');
  await shown(pages[0], 'Lobby');
  for (let i = 1; i < 4; ++i) {
    await tapStill(pages[i], `${colours[i]}Color`);
    await joinRoom(pages[i], 'four');
  }
  await pages[0].waitForTimeout(2000);  // the colours reach every lobby
  await tapStill(pages[0], 'StartMatchButton');
  for (const page of pages) await shown(page, 'Dice', 20000);
  const start = await Promise.all(pages.map(stateOf));
  start.forEach((s, i) => assert.deepEqual([s.scene, s.online, s.mine], ['GamePlaySnake', true, colours[i]]));

  const players = pages.map((page) => new TapPlayer(page));
  const deadline = Date.now() + 12 * 60 * 1000;
  for (;;) {
    const seen = [];
    for (const p of players) seen.push(await p.step());
    if (seen.every((s) => s.panel)) break;
    assert.ok(Date.now() < deadline, `no result after ${players.map((p) => p.rolls).join(', ')} rolls`);
    await pages[0].waitForTimeout(100);
  }
  for (const page of pages)
    await page.waitForFunction(() => window.ludoState().rows.length === 4, null, { timeout: 10000 });
  const ends = await Promise.all(pages.map(stateOf));
  if (process.env.LUDO_SCREENSHOTS)
    for (const [i, page] of pages.entries())
      await page.screenshot({ path: `${process.env.LUDO_SCREENSHOTS}/web-online-four-${i + 1}.png` });
  console.log(`snakes in a room of four: rolls ${players.map((p) => p.rolls).join(', ')}; ` +
              `places ${ends[0].rows.join(', ')}`);
  for (const end of ends.slice(1)) {
    assert.deepEqual(end.winners, ends[0].winners);
    assert.deepEqual(end.places, ends[0].places);
    assert.deepEqual(end.rows, ends[0].rows);
    assert.equal(end.board, ends[0].board);
  }
  assert.deepEqual([...ends[0].rows].sort(), [...names].sort(), 'a row for every player');
  assert.ok(players.every((p) => p.rolls >= 3), 'every player took turns');
  for (const page of pages) assert.deepEqual(page.errors, []);
});
