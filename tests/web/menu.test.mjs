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

test('the menu comes up after the splash and is drawn on the canvas', async () => {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url);
  await shown(page, 'StartButton');
  // The page fills the phone's screen without scrolling.
  const fit = await page.evaluate(() => ({ w: document.documentElement.scrollWidth,
                                           h: document.documentElement.scrollHeight }));
  assert.deepEqual(fit, { w: 390, h: 844 });
  // Once the fade from the splash is over, the title's band is painted in the menu's blue.
  const colour = await page.waitForFunction(() => {
    const at = Module.ludoPage.locate('TopBar');
    const canvas = document.getElementById('game');
    const scale = canvas.width / canvas.getBoundingClientRect().width;
    const [r, g, b] = canvas.getContext('2d').getImageData(Math.round(at.x * scale) - 300,
                                                           Math.round(at.y * scale), 1, 1).data;
    return b > 80 && b > g && b > r ? { r, g, b } : null;
  }, null, { timeout: 5000 });
  assert.ok(await colour.jsonValue());
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a name typed on the soft keyboard and a seat changed survive a reload', async () => {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url);
  await menuReady(page);
  await tap(page, 'RedName');
  // The tap focused the page's real input, which is what raises a phone's keyboard.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  await page.keyboard.type('Asha');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('ok');
  assert.equal(await textOf(page, 'RedName'), 'Ashok');
  await page.keyboard.press('Enter');
  await tap(page, 'Blue/Header/PlayerType');
  assert.equal(await textOf(page, 'Blue/Header/PlayerType'), 'COMPUTER');
  // Starting the match saves the seats; the board comes up.
  await tap(page, 'StartButton');
  await shown(page, 'WinnerList');
  await page.waitForTimeout(1500);  // the files go to the browser's storage within a second
  await page.reload();
  await menuReady(page);
  assert.equal(await textOf(page, 'RedName'), 'Ashok');
  assert.equal(await textOf(page, 'Blue/Header/PlayerType'), 'COMPUTER');
  assert.deepEqual(page.errors, []);
  await context.close();
});
