// Measures the browser build (not a test): what a phone downloads, compressed; the time from navigation
// to the first frame; the script time of a frame on a Ludo board whose first turn, Red's (a person), waits for
// the dice to be tapped while its cues animate; and the script time of a frame in the middle of a
// four-colour match, Red tapped as a person and three computer players, while ghutis move.
// Run: LUDO_SITE=build-web/site node tests/web/measure.mjs
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { LocalTapper, launch, menuReady, phoneContext, phonePage, serveSite, shown, tap, textOf } from './site.mjs';

const files = ['index.html', 'ludo.js', 'ludo.wasm'];
let raw = 0, gz = 0, br = 0;
for (const f of files) {
  const body = readFileSync(join(process.env.LUDO_SITE, f));
  raw += body.length;
  gz += gzipSync(body, { level: 9 }).length;
  br += brotliCompressSync(body).length;
}
console.log(`download: ${(raw / 1024).toFixed(0)} KiB raw, ${(gz / 1024).toFixed(0)} KiB gzip, ${(br / 1024).toFixed(0)} KiB brotli`);

const site = await serveSite();
const browser = await launch();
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
  Module._ludo_frame = (now) => {
    const t = performance.now();
    inner(now);
    spent.push(performance.now() - t);
    const at = JSON.stringify(ghutis.map((g) => Module.ludoPage.locate(g)));
    if (last !== null && at !== last) ++moved;
    last = at;
    if (spent.length === count) {
      Module._ludo_frame = inner;
      done({ spent, moved });
    }
  };
}), count);

const report = (what, { spent, moved }) => {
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
const midContext = await phoneContext(browser);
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
