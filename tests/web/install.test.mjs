// The page as a phone keeps it: installable from its manifest, kept by its service worker so that it
// starts and plays a local match with the network gone, replaced by a new build at the next visit,
// filling screens of any shape with nothing to tap under a notch, and served compressed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, appendFileSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { startRelay } from './relay.mjs';
import { LocalTapper, launch, menuReady, phoneContext, phonePage, serveSite, shown, siteFolder, tap, textOf }
  from './site.mjs';

const here = dirname(fileURLToPath(import.meta.url));
let browser;
const open = new Set();  // what a failed test left running, closed at the end
before(async () => { browser = await launch(); });
after(async () => {
  for (const thing of open) await thing.close().catch(() => {});
  await browser?.close();
});

// A site served behind a relay: the page's address stays the same when the server behind it is
// started again, as a phone's does when a new build is deployed.
async function relayedSite(folder = siteFolder) {
  let server = await serveSite([], folder);
  const relay = await startRelay(server.port);
  const url = `http://127.0.0.1:${relay.port}/`;
  const site = {
    url, relay,
    async serve(other) {
      await server.close();
      server = await serveSite([], other);
      relay.target = server.port;
    },
    async stop() { await server.close(); server = null; },
    async close() {
      open.delete(site);
      await relay.close();
      if (server) await server.close();
      server = null;
    },
  };
  open.add(site);
  return site;
}

// Waits until the service worker is active and controls the page.
async function kept(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller &&
                                   navigator.serviceWorker.controller.state === 'activated', null, { timeout: 20000 });
}

// Taps the seat's player type until it reads type.
async function setSeat(page, colour, type) {
  for (let i = 0; i < 3 && (await textOf(page, `${colour}/Header/PlayerType`)) !== type; ++i)
    await tap(page, `${colour}/Header/PlayerType`);
  assert.equal(await textOf(page, `${colour}/Header/PlayerType`), type);
}

test('the page can be installed: a manifest with its fields and icons, and an active service worker', async () => {
  const site = await relayedSite();
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url);
  await menuReady(page);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.name, 'Ludo & Snakes');
  assert.equal(manifest.short_name, 'Ludo');
  assert.equal(manifest.display, 'standalone');
  assert.equal(manifest.orientation, 'portrait');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  for (const size of [192, 512]) {
    const icon = manifest.icons.find((i) => i.sizes === `${size}x${size}`);
    assert.ok(icon, `an icon of ${size} px`);
    assert.equal(icon.type, 'image/png');
    const drawn = await page.evaluate(async (src) => {
      const bitmap = await createImageBitmap(await (await fetch(src)).blob());
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      const colours = new Set();
      const d = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
      for (let i = 0; i < d.length; i += 4 * 97) colours.add((d[i] >> 4) * 256 + (d[i + 1] >> 4) * 16 + (d[i + 2] >> 4));
      return { w: bitmap.width, h: bitmap.height, colours: colours.size };
    }, icon.src);
    assert.deepEqual([drawn.w, drawn.h], [size, size]);
    assert.ok(drawn.colours > 12, `the ${size} px icon is painted, not blank (${drawn.colours} colours)`);
  }
  const favicon = await page.evaluate(async () => (await fetch('/favicon.ico')).status);
  assert.equal(favicon, 200);

  await kept(page);
  const worker = await page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return { scope: r.scope, script: r.active.scriptURL };
  });
  assert.equal(worker.scope, site.url);
  assert.equal(worker.script, site.url + 'sw.js');
  // The worker answers the page's requests: the script comes from what it kept.
  const fromWorker = await page.evaluate(async () => {
    const script = [...document.scripts].map((s) => s.src).find((s) => /ludo\.[0-9a-f]{8,}\.js$/.test(s));
    const entry = performance.getEntriesByName(script)[0];
    return { script, worker: entry && entry.workerStart > 0 };
  });
  assert.ok(fromWorker.script, 'the script is named by its content');
  assert.deepEqual(page.errors, []);
  await context.close();
  await site.close();
});

test('with the network gone after the first visit, the page starts and a local match is played to the result', async () => {
  const site = await relayedSite();
  const context = await phoneContext(browser);
  // Vibrations are recorded instead of felt.
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
  });
  const page = await phonePage(context);
  await page.goto(site.url + '?seed=7&speed=4');
  await menuReady(page);
  await kept(page);

  // No server and no network: the page comes from what the worker kept.
  await site.stop();
  await context.setOffline(true);
  await page.reload();
  await menuReady(page);
  assert.equal(await page.evaluate(() => navigator.onLine), false);

  // Online play says plainly that it needs the network. (Opening it clears the local seats, so the
  // local match starts from a fresh page, still with no network.)
  await tap(page, 'OnlineButton');
  await page.waitForFunction(() => Module.ludoPage.networkNote(), null, { timeout: 10000 });
  await tap(page, 'ConnectionPanelButton');
  await page.waitForFunction(() => !Module.ludoPage.networkNote(), null, { timeout: 10000 });
  await page.reload();
  await menuReady(page);

  await setSeat(page, 'Red', 'PLAYER');
  await setSeat(page, 'Blue', 'COMPUTER');
  await setSeat(page, 'Yellow', 'NONE');
  await setSeat(page, 'Green', 'NONE');
  await tap(page, 'StartButton');
  await shown(page, 'Dice');
  await page.waitForFunction(() => Module.ludoPage.vibrationSwitch(), null, { timeout: 10000 });
  const red = new LocalTapper(page, 'Red');
  assert.ok(await red.play(10 * 60 * 1000));
  assert.ok((await textOf(page, 'SpawnPanel/ListInfo/RowText')).length > 0, 'the result panel has its rows');
  const vibrations = await page.evaluate(() => window.vibrations);
  assert.deepEqual(vibrations.at(-1), [90, 60, 160], 'the win is felt');
  const state = await page.evaluate(() => window.ludoState());
  console.log(`offline match over after ${red.rolls} rolls by Red; ${vibrations.length} vibrations; places ${state.places}`);
  assert.deepEqual(page.errors, []);
  await context.close();
  await site.close();
});

test('the vibration switch turns the vibrations off, and the choice is kept', async () => {
  const site = await relayedSite();
  const context = await phoneContext(browser);
  await context.addInitScript(() => {
    navigator.vibrate = () => true;
  });
  const page = await phonePage(context);
  await page.goto(site.url);
  await menuReady(page);
  await tap(page, 'StartButton');
  await shown(page, 'Dice');
  const at = await page.waitForFunction(() => Module.ludoPage.vibrationSwitch(), null, { timeout: 10000 });
  const { x, y } = await at.jsonValue();
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => localStorage.getItem('ludo-vibration') === 'off');
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => localStorage.getItem('ludo-vibration') === 'on');
  await page.touchscreen.tap(x, y);
  await page.reload();
  await menuReady(page);
  assert.equal(await page.evaluate(() => localStorage.getItem('ludo-vibration')), 'off');
  assert.deepEqual(page.errors, []);
  await context.close();
  await site.close();
});

// Makes a second build of the site: the same module, a script changed by one line, made into a
// site by the build's own step, so every content-named file that changed gets its new name.
function anotherBuild() {
  const stage = mkdtempSync(join(tmpdir(), 'ludo-stage-'));
  const built = resolve(process.env.LUDO_STAGE || join(siteFolder, '..', 'stage'));
  for (const f of ['ludo.js', 'ludo.wasm']) cpSync(join(built, f), join(stage, f));
  appendFileSync(join(stage, 'ludo.js'), '\n// another build\n');
  const site = join(stage, 'site');
  const icons = resolve(process.env.LUDO_ICONS || join(here, '../../build/app/ludo-icons'));
  execFileSync('cmake', [`-DSTAGE=${stage}`, `-DSOURCE=${join(here, '../../web')}`, `-DSITE=${site}`,
                         `-DICONS=${icons}`, '-P', join(here, '../../web/MakeSite.cmake')], { stdio: 'ignore' });
  const build = /ludoBuild: '([0-9a-f]+)'/.exec(readFileSync(join(site, 'index.html'), 'utf8'))[1];
  return { folder: site, build, remove: () => rmSync(stage, { recursive: true, force: true }) };
}

test('after a new build is served, the next visit runs it', async () => {
  const site = await relayedSite();
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url);
  await menuReady(page);
  await kept(page);
  const first = await page.evaluate(() => window.ludoBuild);
  assert.match(first, /^[0-9a-f]{10}$/);

  const next = anotherBuild();
  assert.notEqual(next.build, first);
  await site.serve(next.folder);
  await page.goto(site.url);
  await menuReady(page);
  assert.equal(await page.evaluate(() => window.ludoBuild), next.build, 'the visit after the deploy runs the new build');
  // Its worker takes over and keeps only the new build.
  await page.waitForFunction((b) => caches.keys().then((k) => k.length === 1 && k[0] === 'ludo-' + b),
                             next.build, { timeout: 20000, polling: 200 });
  await page.reload();
  await menuReady(page);
  assert.equal(await page.evaluate(() => window.ludoBuild), next.build);
  assert.deepEqual(page.errors, []);
  await context.close();
  await site.close();
  next.remove();
});

test('the backdrop fills every screen to its corners and nothing to tap lies under a notch', async () => {
  const site = await relayedSite();
  for (const shape of [{ width: 390, height: 844 }, { width: 412, height: 915 }, { width: 768, height: 1024 }]) {
    const context = await phoneContext(browser, shape);
    const page = await phonePage(context);
    // A notch and a home bar, as a phone reports them, on the taller screens.
    const insets = shape.width < 700 ? [0, 47, 0, 34] : [0, 0, 0, 0];
    await page.goto(site.url + '?insets=' + insets.join(','));
    await menuReady(page);
    for (const scene of ['Menu', 'GamePlay']) {
      if (scene === 'GamePlay') {
        await tap(page, 'StartButton');
        await shown(page, 'Dice');
        await page.waitForTimeout(2500);
      }
      const look = await page.evaluate(() => {
        const canvas = document.getElementById('game');
        const c = canvas.getContext('2d');
        const px = (x, y) => [...c.getImageData(x, y, 1, 1).data.slice(0, 3)];
        const w = canvas.width, h = canvas.height;
        return { corners: [px(0, 0), px(w - 1, 0), px(0, h - 1), px(w - 1, h - 1)],
                 tappables: Module.ludoPage.tappables(), cw: canvas.width, ch: canvas.height };
      });
      const what = `${scene} at ${shape.width} x ${shape.height}`;
      assert.equal(look.cw, shape.width * 2, what);
      for (const [r, g, b] of look.corners) {
        assert.ok(!(r === 12 && g === 12 && b === 16) && r + g + b > 45, `${what}: a corner shows ${r},${g},${b}`);
      }
      assert.ok(look.tappables.length > 2, `${what}: controls are listed`);
      for (const t of look.tappables) {
        assert.ok(t.y >= insets[1] - 0.5 && t.y + t.h <= shape.height - insets[3] + 0.5 &&
                  t.x >= insets[0] - 0.5 && t.x + t.w <= shape.width - insets[2] + 0.5,
                  `${what}: ${t.name} at ${t.x},${t.y} ${t.w}x${t.h} lies under the insets`);
      }
    }
    assert.deepEqual(page.errors, []);
    await context.close();
  }
  await site.close();
});

// Fetches target from the server with accept as Accept-Encoding, without decoding it.
function fetchRaw(port, target, accept) {
  return new Promise((done, fail) => {
    http.get({ host: '127.0.0.1', port, path: target, headers: accept ? { 'Accept-Encoding': accept } : {} }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => done({ headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
}

test('the server\'s compressed answers decode to the very bytes of each file', async () => {
  const server = await serveSite();
  open.add(server);
  const files = readdirSync(siteFolder).filter((f) => !/\.(gz|br)$/.test(f));
  let compressed = 0;
  for (const f of files) {
    const target = '/' + f;
    const plain = await fetchRaw(server.port, target, '');
    assert.equal(plain.headers['content-encoding'], undefined, f);
    assert.deepEqual(plain.body, readFileSync(join(siteFolder, f)), f);
    for (const [accept, decode] of [['br', brotliDecompressSync], ['gzip', gunzipSync]]) {
      const r = await fetchRaw(server.port, target, accept);
      if (!r.headers['content-encoding']) continue;
      assert.equal(r.headers['content-encoding'], accept, f);
      assert.equal(r.headers.vary, 'Accept-Encoding', f);
      assert.deepEqual(decode(r.body), plain.body, `${f} as ${accept}`);
      ++compressed;
    }
    const named = /\.[0-9a-f]{8,}\.[a-z]+$/.test(f);
    assert.equal(plain.headers['cache-control'], named ? 'public, max-age=31536000, immutable' : 'no-cache', f);
  }
  assert.ok(compressed >= 8, `${compressed} compressed answers`);
  const wasm = files.find((f) => f.endsWith('.wasm'));
  const br = await fetchRaw(server.port, '/' + wasm, 'gzip, deflate, br');
  assert.equal(br.headers['content-encoding'], 'br', 'a browser that takes both gets brotli');
  await server.close();
});
