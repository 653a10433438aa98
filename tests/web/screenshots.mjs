// Takes the browser screenshots of the README on a phone-sized page served by ludo-server:
//   LUDO_SITE=build-web/site node tests/web/screenshots.mjs docs/screenshots
// The result panel's comes from the match test: LUDO_SCREENSHOTS=docs/screenshots node --test ludo.test.mjs
import { copyFileSync, readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { launch, menuReady, phoneContext, phonePage, serveSite, shown, siteFolder, tap } from './site.mjs';

const folder = resolve(process.argv[2] || '.');
const site = await serveSite();
const browser = await launch();

async function board(game, file, rolls, shape = {}, query = '') {
  const context = await phoneContext(browser, shape);
  const page = await phonePage(context);
  await page.goto(site.url + '?seed=3' + query);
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
// Screens of other shapes: a tall phone with a notch and a home bar (the frame keeps inside them, the
// backdrop goes on to the edges), and a tablet.
await board('Ludo', 'web-tall-phone.png', 6, { width: 412, height: 915 }, '&insets=0,47,0,34');
await board('Snake', 'web-tablet.png', 6, { width: 768, height: 1024 });
// The install icon, as the build painted it.
copyFileSync(resolve(siteFolder, readdirSync(siteFolder).find((f) => /^icon-512\.[0-9a-f]+\.png$/.test(f))),
             resolve(folder, 'install-icon.png'));
await browser.close();
await site.close();
