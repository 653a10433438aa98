// Online play between two browser pages through the real ludo-server that serves them the game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, menuReady, phoneContext, phonePage, serveSite, shown, textOf } from './site.mjs';

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// Taps the object at path with a finger once it is shown and has stopped moving (panels slide in).
async function tap(page, path, timeout = 15000) {
  let at = await shown(page, path, timeout);
  for (;;) {
    await page.waitForTimeout(250);
    const now = await shown(page, path, timeout);
    if (Math.abs(now.x - at.x) < 0.5 && Math.abs(now.y - at.y) < 0.5) break;
    at = now;
  }
  await page.touchscreen.tap(at.x, at.y);
}

// A phone page of the game, from the test's ludo-server; query picks another way to reach it.
async function onlinePage(query = '') {
  const context = await phoneContext(browser);
  const page = await phonePage(context);
  await page.goto(site.url + query);
  await menuReady(page);
  return page;
}

// Opens online play and, once connected, takes the name and avatar.
async function goOnline(page, name, avatar) {
  await tap(page, 'OnlineButton');
  await tap(page, 'OnlineNameField');
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await tap(page, `OnlineAvatar${avatar}`);
  await tap(page, 'OnlineNameConfirm');
  await shown(page, 'CreateRoomButton');
}

// Types text into the field of a popup and confirms it.
async function fillAndConfirm(page, panel, text) {
  await tap(page, `${panel}Field`);
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await tap(page, `${panel}Confirm`);
}

// True when the page shows the panel of a lost connection or of a player gone.
const lost = (page) => page.evaluate(() => !!(Module.ludoPage.locate('DisconnectedText') ||
                                              Module.ludoPage.locate('DisconnectedPanel')));

test('two browser pages meet in a named room through a real ludo-server, both boards come up and a tab frozen in the background carries on', async () => {
  // Ann reaches the server that served her page; Bea names it, on another path of the same port.
  const ann = await onlinePage();
  const bea = await onlinePage(`?server=ws://127.0.0.1:${new URL(site.url).port}/play`);
  await goOnline(ann, 'Ann', 2);
  await goOnline(bea, 'Bea', 3);
  await tap(ann, 'CreateRoomButton');
  await fillAndConfirm(ann, 'RoomCreatePanel', 'den');
  await shown(ann, 'Lobby');
  await tap(bea, 'JoinRoomButton');
  await fillAndConfirm(bea, 'RoomJoinPanel', 'den');
  await shown(bea, 'Lobby');
  // The first row of each lobby is the room's maker, told across the server.
  assert.equal(await textOf(bea, 'PlayerDetails/RowName'), 'Ann');
  assert.equal(await textOf(ann, 'PlayerDetails/RowName'), 'Ann');
  // Both joined on Red; Ann, on the first row of both lobbies, takes Blue, and the match starts.
  await tap(ann, 'PlayerDetails/RowChange');
  await tap(ann, 'ColorChoiceCard/Blue');
  await ann.waitForTimeout(1500);  // the colour reaches the other lobby
  await tap(ann, 'StartMatchButton');
  await shown(ann, 'Dice', 20000);
  await shown(bea, 'Dice', 20000);

  // Bea's tab is frozen as a browser freezes one in the background (no frames, no timers) for longer
  // than the client would wait for a silent server, and then comes back: both play on.
  const cdp = await bea.context().newCDPSession(bea);
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  await ann.waitForTimeout(12000);
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  await bea.waitForTimeout(3000);
  for (const page of [ann, bea]) {
    await shown(page, 'Dice', 1000);
    assert.equal(await lost(page), false);
  }
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bea.errors, []);
});
