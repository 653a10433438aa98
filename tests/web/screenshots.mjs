// Takes the browser screenshots of the README on a phone-sized page served by ludo-server:
//   LUDO_SITE=build-web/site node tests/web/screenshots.mjs docs/screenshots
// The result panel's comes from the match test: LUDO_SCREENSHOTS=docs/screenshots node --test ludo.test.mjs
import { resolve } from 'node:path';
import { launch, menuReady, phoneContext, phonePage, serveSite, shown, tap } from './site.mjs';

const folder = resolve(process.argv[2] || '.');
const site = await serveSite();
const browser = await launch();

async function board(game, file, rolls) {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url + '?seed=3');
  await menuReady(page);
  if (file) {
    if (game !== 'Ludo') {
      await tap(page, 'ChangeGameButton');
      await page.waitForTimeout(1500);
      await tap(page, game);
      await page.waitForTimeout(1500);
      if (!(await page.evaluate(() => Module.ludoPage.locate('StartButton')))) {
        await tap(page, 'ChangeGameButton');
        await page.waitForTimeout(1500);
      }
    }
    await tap(page, 'StartButton');
    await shown(page, 'Dice');
    // A few rolls, so that the board is not at its start.
    for (let i = 0; i < rolls; ++i) {
      const dice = await page.waitForFunction(() => Module.ludoPage.locate('cahcha') && Module.ludoPage.locate('Dice'),
                                              null, { timeout: 20000 });
      const at = await dice.jsonValue();
      const colour = (await page.evaluate(() => Module.ludoPage.textOf('TurnOffText'))).replace('Turn for:', '');
      await page.touchscreen.tap(at.x, at.y);
      await page.waitForTimeout(2500);
      for (let k = 1; k <= 4 && !(await page.evaluate(() => Module.ludoPage.locate('cahcha'))); ++k) {
        const g = await page.evaluate((p) => Module.ludoPage.locate(p), `${colour}${k}`);
        if (g) await page.touchscreen.tap(g.x, g.y);
        await page.waitForTimeout(300);
      }
    }
    await page.waitForTimeout(1500);
  }
  await page.screenshot({ path: resolve(folder, file || 'web-menu.png') });
  if (page.errors.length) console.error(page.errors);
  await context.close();
}

await board('Ludo', null, 0);
await board('Ludo', 'web-ludo.png', 6);
await board('Snake', 'web-snakes.png', 6);
await browser.close();
await site.close();
