// An online match in the browser whose page loses its connection mid-match: short losses are resumed
// and the match goes on on the same board, the other page seeing nothing; a loss longer than the
// server's grace ends on the board's lost-connection panel.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { goOnline, joinRoom, launch, makeRoom, onlinePage, serveSite, shown, stateOf, tapStill, TapPlayer }
  from './site.mjs';
import { startRelay } from './relay.mjs';

// A short grace and idle time keep the long loss short; the page learns the grace from the server.
const grace = 10;
let site, relay, browser, ann, bea, players;
before(async () => {
  site = await serveSite(['--resume-grace', String(grace), '--idle-timeout', '4']);
  relay = await startRelay(site.port);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await relay?.close();
  await site?.close();
});

// True when the page shows the panel of a lost connection.
const lost = (page) => page.evaluate(() => !!Module.ludoPage.locate('DisconnectedPanel'));
// How often the server's log says line.
const told = (line) => site.log().split(line).length - 1;

// Plays by taps until each player has rolled rolls more times (so both still take turns).
async function play(rolls) {
  const goal = players.map((p) => p.rolls + rolls);
  const deadline = Date.now() + 60000;
  while (players.some((p, i) => p.rolls < goal[i])) {
    assert.ok(Date.now() < deadline, 'the match did not go on');
    for (const p of players) assert.equal((await p.step()).panel, null, 'the match ended early');
    await ann.waitForTimeout(100);
  }
}

// Waits until both pages show the same board and colour on turn, unchanged for a second (the
// game waits for a tap); that board.
async function settled() {
  const deadline = Date.now() + 15000;
  let last = '';
  for (;;) {
    const [a, b] = await Promise.all([ann, bea].map(stateOf));
    const now = a.board === b.board && a.turn === b.turn ? `${a.turn} ${a.board}` : '';
    if (now && now === last) return now;
    assert.ok(Date.now() < deadline, `the boards differ:\n${a.turn} ${a.board}\n${b.turn} ${b.board}`);
    last = now;
    await ann.waitForTimeout(1000);
  }
}

// Waits until the server's log has said line n times.
async function toldTimes(line, n) {
  const deadline = Date.now() + 10000;
  while (told(line) < n) {
    assert.ok(Date.now() < deadline, `the server did not say "${line}" ${n} times: ${site.log()}`);
    await ann.waitForTimeout(250);
  }
  assert.equal(told(line), n, site.log());
}

// Neither page has shown a lost connection or a script error.
async function nothingSeen() {
  for (const page of [ann, bea]) {
    assert.equal(await lost(page), false);
    assert.deepEqual(page.errors, []);
  }
}

test('a page whose connection is cut or goes dead mid-match resumes on the same board, unseen by the other', async () => {
  // Twice as fast, not four times: the dead network below lasts 8.5 s, which at four times would be
  // more than the turn clock's 30 s, and the clock would play the idle turn meanwhile.
  ann = await onlinePage(browser, site.url + '?seed=31&speed=2');
  bea = await onlinePage(browser, site.url + `?seed=32&speed=2&server=ws://127.0.0.1:${relay.port}/`);
  await goOnline(ann, 'Ann', 2);
  await goOnline(bea, 'Bea', 3);
  await makeRoom(ann, 'loss');
  await joinRoom(bea, 'loss');
  await tapStill(ann, 'PlayerDetails/RowChange');
  await tapStill(ann, 'ColorChoiceCard/Blue');
  await ann.waitForTimeout(1500);  // the colour reaches the other lobby
  await tapStill(ann, 'StartMatchButton');
  await shown(ann, 'Dice', 20000);
  await shown(bea, 'Dice', 20000);
  players = [new TapPlayer(ann), new TapPlayer(bea)];
  await play(2);

  // A tab in the background, its socket closed by the system while it sleeps: it wakes, resumes.
  let board = await settled();
  const cdp = await bea.context().newCDPSession(bea);
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  relay.cut();
  await ann.waitForTimeout(3000);
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  await toldTimes('resumed', 1);
  assert.equal(await settled(), board, 'the same board after the resume');
  await play(2);
  await nothingSeen();

  // A dead network: the socket stays open and nothing comes. Only the page's beats going
  // unanswered tell it; it tries again while the network is down and resumes once it is back.
  board = await settled();
  relay.darken();
  const darkAt = Date.now();
  while (!relay.refused && Date.now() - darkAt < 8500) await ann.waitForTimeout(100);
  assert.ok(relay.refused > 0, 'the page noticed the silence and tried a new connection');
  console.log(`the page noticed the dead network after ${((Date.now() - darkAt) / 1000).toFixed(1)} s`);
  await ann.waitForTimeout(Math.max(0, 8500 - (Date.now() - darkAt)));
  relay.lighten();
  await toldTimes('resumed', 2);
  assert.equal(await settled(), board, 'the same board after the resume');
  await play(2);
  await nothingSeen();
  assert.equal(told('did not resume in time'), 0);
});

test('a loss longer than the grace ends on the lost-connection panel, whose button leads to the menu', async () => {
  relay.darken();
  // The page notices within seconds, tries to resume for the grace, then gives the game the loss.
  await shown(bea, 'DisconnectedPanel', (6 + grace + 10) * 1000);
  await toldTimes('did not resume in time', 1);
  relay.lighten();
  assert.equal(await lost(ann), false, 'the other page lost nothing of its own connection');
  await tapStill(bea, 'DisconnectedMenu');
  await shown(bea, 'StartButton', 15000);
  assert.equal((await stateOf(bea)).scene, 'Menu');
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bea.errors, []);
});
