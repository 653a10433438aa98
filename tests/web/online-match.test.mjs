// Whole online matches played by taps through a real ludo-server, each device ending on the same result.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chooseGame, goOnline, joinRoom, launch, makeRoom, onlinePage, serveSite, shown, stateOf, tapStill, TapPlayer }
  from './site.mjs';

// The game's headless client: one device of one match as a process of its own.
const simProgram = resolve(process.env.LUDO_SIM ||
                           resolve(dirname(fileURLToPath(import.meta.url)), '../../build/sim/ludo-sim'));

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// Plays the pages' match by taps until every page shows the result panel; the players.
async function playToTheEnd(pages, minutes) {
  const players = pages.map((page) => new TapPlayer(page));
  const deadline = Date.now() + minutes * 60 * 1000;
  for (;;) {
    const seen = [];
    for (const p of players) seen.push(await p.step());
    if (seen.every((s) => s.panel)) return players;
    assert.ok(Date.now() < deadline,
              `no result after ${players.map((p) => p.rolls).join(' and ')} rolls: ${JSON.stringify(seen)}`);
    await pages[0].waitForTimeout(100);
  }
}

// Waits until every page's result panel lists rows rows, then their states.
async function results(pages, rows) {
  for (const page of pages)
    await page.waitForFunction((n) => window.ludoState().rows.length === n, rows, { timeout: 10000 });
  return Promise.all(pages.map(stateOf));
}

// Keeps a picture of each page when LUDO_SCREENSHOTS names a folder.
async function keepPictures(pages, name) {
  if (!process.env.LUDO_SCREENSHOTS) return;
  await pages[0].waitForTimeout(1000);
  for (const [i, page] of pages.entries())
    await page.screenshot({ path: `${process.env.LUDO_SCREENSHOTS}/web-${name}-${i + 1}.png` });
}

test('two browser pages play a whole online Ludo match by taps and end on the same result and board', async () => {
  // Each page rolls its own dice from a seed of its own, and runs game time four times as fast.
  const ann = await onlinePage(browser, site.url + '?seed=21&speed=4');
  const bea = await onlinePage(browser, site.url + '?seed=22&speed=4');
  await goOnline(ann, 'Ann', 2);
  await goOnline(bea, 'Bea', 3);
  await makeRoom(ann, 'match');
  await joinRoom(bea, 'match');
  // Ann takes Blue, Bea stays on Red.
  await tapStill(ann, 'PlayerDetails/RowChange');
  await tapStill(ann, 'ColorChoiceCard/Blue');
  await ann.waitForTimeout(1500);  // the colour reaches the other lobby
  await tapStill(ann, 'StartMatchButton');
  await shown(ann, 'Dice', 20000);
  await shown(bea, 'Dice', 20000);
  const [a, b] = await Promise.all([ann, bea].map(stateOf));
  assert.deepEqual([a.scene, a.online, a.mine], ['GamePlay', true, 'Blue']);
  assert.deepEqual([b.scene, b.online, b.mine], ['GamePlay', true, 'Red']);

  const players = await playToTheEnd([ann, bea], 12);
  const [annEnd, beaEnd] = await results([ann, bea], 2);
  await keepPictures([ann, bea], 'online-ludo');
  console.log(`Ludo: Ann rolled ${players[0].rolls} times, Bea ${players[1].rolls}; ` +
              `places ${annEnd.rows.join(', ')}; board ${annEnd.digest}`);
  // Both devices ranked the same colour first, list the players' names in the same order, and
  // ended with every ghuti on the same cell in the same state; the winner's four are home.
  assert.equal(annEnd.winners.length, 1);
  assert.deepEqual(beaEnd.winners, annEnd.winners);
  assert.deepEqual([...annEnd.places].sort(), ['Blue', 'Red']);
  assert.deepEqual(beaEnd.places, annEnd.places);
  assert.deepEqual(beaEnd.rows, annEnd.rows);
  assert.deepEqual([...annEnd.rows].sort(), ['Ann', 'Bea']);
  assert.equal(annEnd.rows[0], annEnd.winners[0] === 'Blue' ? 'Ann' : 'Bea');
  assert.equal(beaEnd.board, annEnd.board);
  assert.equal(beaEnd.digest, annEnd.digest);
  const home = annEnd.board.split(' ').filter((g) => g.startsWith(annEnd.winners[0]) && g.endsWith('+over'));
  assert.equal(home.length, 4, annEnd.board);
  assert.ok(players.every((p) => p.rolls >= 15), 'four ghutis cannot come home in fewer rolls');
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bea.errors, []);
});

// Starts ludo-sim as device 1 of the match in room on the test's server, with args; resolves to its
// result line's fields once it has ended (killed past limit seconds).
function nativeDevice(room, args, limit) {
  const port = new URL(site.url).port;
  const sim = spawn(simProgram, ['--online', '--server', `ws://127.0.0.1:${port}`, '--room', room, '--device', '1',
                                 ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', err = '';
  sim.stdout.setEncoding('utf8').on('data', (t) => { out += t; });
  sim.stderr.setEncoding('utf8').on('data', (t) => { err += t; });
  const timer = setTimeout(() => sim.kill('SIGKILL'), limit * 1000);
  const ended = new Promise((done) => sim.once('exit', (code, signal) => {
    clearTimeout(timer);
    const line = out.split('\n').find((l) => l.startsWith('result ')) || '';
    const fields = Object.fromEntries(line.split(' ').slice(1).map((f) => f.split('=')));
    done({ code, signal, line, fields, err });
  }));
  return { ended, stop: () => sim.kill('SIGTERM') };
}

test('a browser page and the game\'s headless client play a whole online snakes match and end on the same result and board', async () => {
  const ann = await onlinePage(browser, site.url + '?seed=31&speed=4');
  await chooseGame(ann, 'Snake');
  await goOnline(ann, 'Ann', 2);
  await makeRoom(ann, 'ladders');
  const native = nativeDevice('ladders', ['--game', 'snake', '--seed', '5', '--dt', '0.05', '--speed', '4'], 420);
  try {
    // Ann made the room on Red; the client joins by name and takes Blue. Start once it has.
    const deadline = Date.now() + 60000;
    while (!(await ann.evaluate(() => !!Module.ludoPage.locate('Dice')))) {
      assert.ok(Date.now() < deadline, 'the match did not start');
      await tapStill(ann, 'StartMatchButton', 1000).catch(() => {});
      await ann.waitForTimeout(1000);
    }
    const start = await stateOf(ann);
    assert.deepEqual([start.scene, start.mine], ['GamePlaySnake', 'Red']);

    const [player] = await playToTheEnd([ann], 6);
    const [end] = await results([ann], 2);
    await keepPictures([ann], 'online-snakes');
    const { code, line, fields, err } = await native.ended;
    console.log(`snakes: Ann rolled ${player.rolls} times; page places ${end.places.join(',')} board ${end.digest}; ` +
                `client: ${line}`);
    assert.equal(code, 0, `the client: ${line || err}`);
    // Both ended by the rules in the same places with every ghuti on the same cell.
    assert.deepEqual([fields.game, fields.colour, fields.end], ['snake', 'Blue', 'over']);
    assert.equal(fields.places, end.places.join(','));
    assert.equal(fields.board, end.digest);
    assert.equal(end.winners.length, 1);
    assert.equal(end.rows.indexOf('Ann'), end.winners[0] === 'Red' ? 0 : 1, end.rows.join(', '));
    assert.deepEqual(ann.errors, []);
  } finally {
    native.stop();
  }
});
