// Online play between two browser pages through the real ludo-server that serves them the game.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { goOnline, joinRoom, launch, makeRoom, onlinePage, serveSite, shown, tapStill as tap, textOf } from './site.mjs';

let site, browser;
before(async () => {
  site = await serveSite();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// True when the page shows the panel of a lost connection or of a player gone.
const lost = (page) => page.evaluate(() => !!(Module.ludoPage.locate('DisconnectedText') ||
                                              Module.ludoPage.locate('DisconnectedPanel')));

test('two browser pages meet in a named room through a real ludo-server, both boards come up and a tab frozen in the background carries on', async () => {
  // Ann reaches the server that served her page; Bea names it, on another path of the same port.
  const ann = await onlinePage(browser, site.url);
  const bea = await onlinePage(browser, site.url + `?server=ws://127.0.0.1:${new URL(site.url).port}/play`);
  await goOnline(ann, 'Ann', 2);
  await goOnline(bea, 'Bea', 3);
  await makeRoom(ann, 'den');
  await joinRoom(bea, 'den');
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

test('an invite opened in a second page goes through the name panel straight into the room', async () => {
  const ann = await onlinePage(browser, site.url);
  await goOnline(ann, 'Ann', 2);
  await makeRoom(ann, 'den 2');
  const invite = await textOf(ann, 'InviteText');
  const prefix = 'Invite a friend: ';
  assert.ok(invite.startsWith(prefix), invite);
  const link = invite.slice(prefix.length);
  assert.equal(new URL(link).origin, new URL(site.url).origin, 'the page\'s own address');
  assert.equal(new URL(link).searchParams.get('room'), 'den 2');

  // Bea opens the link: online play opens by itself with the name panel, and its confirmation joins.
  const bea = await onlinePage(browser, link);
  await tap(bea, 'OnlineNameField');
  await bea.keyboard.type('Bea');
  await bea.keyboard.press('Enter');
  await tap(bea, 'OnlineAvatar3');
  await tap(bea, 'OnlineNameConfirm');
  await shown(bea, 'Lobby');
  await bea.waitForTimeout(1500);  // the next lobby pass shows both rows
  assert.equal(await textOf(bea, 'RoomName'), 'Room name: den 2');
  assert.equal(await textOf(bea, 'PlayerDetails/RowName'), 'Ann');
  if (process.env.LUDO_KEEP_SHOTS) {
    await ann.screenshot({ path: `${process.env.LUDO_KEEP_SHOTS}/web-invite-maker.png` });
    await bea.screenshot({ path: `${process.env.LUDO_KEEP_SHOTS}/web-invite-joiner.png` });
  }
  assert.deepEqual(ann.errors, []);
  assert.deepEqual(bea.errors, []);
});
