// Measures the browser build (not a test): what a phone downloads, compressed; the time from navigation
// to the first frame; and the script time of a frame on a Ludo board whose first turn, Red's (a person), waits for
// the dice to be tapped while its cues animate.
// Run: LUDO_SITE=build-web/site node tests/web/measure.mjs
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync } from 'node:zlib';
import { launch, menuReady, phoneContext, phonePage, serveSite, shown, tap } from './site.mjs';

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
const times = await page.evaluate(() => new Promise((done) => {
  const spent = [];
  const inner = Module._ludo_frame;
  Module._ludo_frame = (now) => {
    const t = performance.now();
    inner(now);
    spent.push(performance.now() - t);
    if (spent.length === 600) {
      Module._ludo_frame = inner;
      done(spent);
    }
  };
}));
times.sort((a, b) => a - b);
const mean = times.reduce((a, b) => a + b, 0) / times.length;
console.log(`board frame script time over 600 frames: mean ${mean.toFixed(3)} ms, median ${times[300].toFixed(3)} ms, p95 ${times[570].toFixed(3)} ms, max ${times[599].toFixed(3)} ms`);
await browser.close();
site.close();
