// Measures the browser build (not a test): the bytes a phone downloads on a first and on a second
// visit (counted on the wire, headers and all, through a relay, with the service worker's own
// fetches); the time from navigation to the first frame; the script time of a frame on a Ludo board
// whose first turn, Red's (a person), waits for the dice to be tapped while its cues animate; and the
// script time of a frame in the middle of a four-colour match, Red tapped as a person and three
// computer players, while ghutis move, on a 390 x 844 page at three times the density.
// Run: LUDO_SITE=build-web/site node tests/web/measure.mjs
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { startRelay } from './relay.mjs';
import { LocalTapper, launch, menuReady, phoneContext, phonePage, serveSite, shown, tap, textOf } from './site.mjs';

const served = readdirSync(process.env.LUDO_SITE).filter((f) => !/\.(gz|br)$/.test(f));
const raw = served.reduce((n, f) => n + statSync(join(process.env.LUDO_SITE, f)).size, 0);
console.log(`site: ${served.length} files, ${(raw / 1024).toFixed(0)} KiB as they are`);
const site = await serveSite();
const browser = await launch();
{
  const relay = await startRelay(site.port);
  const context = await phoneContext(browser, { scale: 3 });
  const page = await phonePage(context);
  const url = `http://127.0.0.1:${relay.port}/`;
  await page.goto(url);
  await menuReady(page);
  // What the service worker keeps is fetched while the menu comes up; give it time to finish.
  await page.waitForTimeout(3000);
  const first = relay.received;
  await page.goto(url);
  await menuReady(page);
  await page.waitForTimeout(3000);
  const second = relay.received - first;
  console.log(`bytes on the wire: first visit ${(first / 1024).toFixed(1)} KiB, second visit ${(second / 1024).toFixed(1)} KiB`);
  await context.close();
  await relay.close();
}
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url);
  await page.waitForFunction(() => window.Module && Module.ludoPage.firstFrameAt);
  firsts.push(await page.evaluate(() => Module.ludoPage.firstFrameAt));
  await context.close();
}
firsts.sort((a, b) => a - b);
console.log(`first frame after navigation: median ${firsts[2].toFixed(0)} ms (of ${firsts.map((t) => t.toFixed(0)).join(', ')})`);

const context = await phoneContext(browser);
const page = await phonePage(context);
await page.goto(site.url);
await menuReady(page);
for (const colour of ['Blue', 'Yellow', 'Green']) await tap(page, `${colour}/Header/PlayerType`);
await tap(page, 'StartButton');
await shown(page, 'WinnerList');
await page.waitForTimeout(3000);  // the board is up and Red's dice waits for a tap
// Records the script time of the next count frames (the game's step and drawing), and for each whether
// any ghuti stood elsewhere than at the frame before (looked at after the frame, out of its time).
const recordFrames = (page, count) => page.evaluate((count) => new Promise((done) => {
  const spent = [];
  let moved = 0, last = null;
  const ghutis = ['Red', 'Blue', 'Yellow', 'Green'].flatMap((c) => [1, 2, 3, 4].map((k) => c + k));
  const inner = Module._ludo_frame;
  const g = Module.ludoCanvas;  // a build before the counters has no layersDrawn
  const slow = [];
  Module._ludo_frame = (now) => {
    const layers = g.layersDrawn || 0, sprites = g.sprites ? g.sprites.length : 0;
    const t = performance.now();
    inner(now);
    const took = performance.now() - t;
    spent.push(took);
    // What the slowest frames did: draw the board's layer anew, or make new sprites.
    if (took > 2 && g.layersDrawn !== undefined) slow.push(`${took.toFixed(1)} ms: ${(g.layersDrawn || 0) - layers} layer, ` +
                            `${(g.sprites ? g.sprites.length : 0) - sprites} sprites`);
    const at = JSON.stringify(ghutis.map((g) => Module.ludoPage.locate(g)));
    if (last !== null && at !== last) ++moved;
    last = at;
    if (spent.length === count) {
      Module._ludo_frame = inner;
      done({ spent, moved, slow });
    }
  };
}), count);

const report = (what, { spent, moved, slow }) => {
  if (slow.length) console.log(`  frames over 2 ms: ${slow.join('; ')}`);
  const times = [...spent].sort((a, b) => a - b);
  const n = times.length;
  const mean = times.reduce((a, b) => a + b, 0) / n;
  console.log(`${what} over ${n} frames: mean ${mean.toFixed(3)} ms, median ${times[n >> 1].toFixed(3)} ms, ` +
              `p95 ${times[Math.floor(n * 0.95)].toFixed(3)} ms, max ${times[n - 1].toFixed(3)} ms; ` +
              `a ghuti moved in ${(100 * moved / n).toFixed(0)} % of them`);
};

report('board frame script time, waiting for the dice', await recordFrames(page, 600));
await context.close();

// A four-colour match at the clock's own pace: Red a person tapped by this script, the other three
// computer players. After a minute of play, 1200 frames are measured while the match goes on.
const midContext = await phoneContext(browser, { scale: 3 });
const mid = await phonePage(midContext);
await mid.goto(site.url + '?seed=7');
await menuReady(mid);
for (const [colour, type] of [['Red', 'PLAYER'], ['Blue', 'COMPUTER'], ['Yellow', 'COMPUTER'], ['Green', 'COMPUTER']])
  for (let i = 0; i < 3 && (await textOf(mid, `${colour}/Header/PlayerType`)) !== type; ++i)
    await tap(mid, `${colour}/Header/PlayerType`);
await tap(mid, 'StartButton');
await shown(mid, 'Dice');
let measuring = true;
const red = new LocalTapper(mid, 'Red');
const playing = red.play(10 * 60 * 1000, () => !measuring);
await mid.waitForTimeout(60000);
const board = (await mid.evaluate(() => window.ludoState().board)).split(' ');
const out = board.filter((g) => g.includes('+board')).length;
report(`mid-match frame script time (${out} of 16 ghutis out, ${red.rolls} rolls by Red so far)`,
       await recordFrames(mid, 1200));
measuring = false;
await playing;
await browser.close();
site.close();
