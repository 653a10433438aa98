/*
 * Drives the online menu by tapping and typing into objects found by name, and reads back what the
 * panels show. SearchTogether shows the order of a whole run: choose the game, open online play,
 * wait for the connection, confirm a name, then search. The single steps report failure by
 * returning false and skip the taps after it, while SearchTogether asserts. Calls that use Multi()
 * belong on the device's own thread, because they read that device's controller.
 */
#include "tests/support/OnlinePlayer.h"

#include <gtest/gtest.h>

#include "match/MatchColors.h"

bool OnlinePlayer::OpenOnline(Harness& h) {
  h.load("Menu");
  return h.tap("OnlineButton");
}

bool OnlinePlayer::ConfirmName(Harness& h, const std::string& name, int avatar) {
  return h.type("OnlineNameField", name) && h.tap("OnlineAvatar" + std::to_string(avatar)) &&
         h.tap("OnlineNameConfirm");
}

bool OnlinePlayer::CreateRoom(Harness& h, const std::string& room) {
  // For an empty room the result of type is ignored, so the popup is confirmed even if typing
  // nothing counts as a failure.
  return h.tap("CreateRoomButton") && (h.type("RoomCreatePanelField", room) || room.empty()) &&
         h.tap("RoomCreatePanelConfirm");
}

bool OnlinePlayer::JoinRoom(Harness& h, const std::string& room) {
  return h.tap("JoinRoomButton") && (h.type("RoomJoinPanelField", room) || room.empty()) &&
         h.tap("RoomJoinPanelConfirm");
}

bool OnlinePlayer::PlayRandom(Harness& h) {
  return h.tap("AutoSearchButton");
}

void OnlinePlayer::SearchTogether(OnlineDevices& devices, const std::string& game) {
  using D = OnlineDevices::Device;
  for (D d : {D::A, D::B})
    devices.on(d, [](Harness& h) {
      h.load(MatchColors::MenuScene);
      ASSERT_TRUE(h.tap("ChangeGameButton"));
    });
  devices.seconds(1);
  for (D d : {D::A, D::B})
    devices.on(d, [&game](Harness& h) { ASSERT_TRUE(h.tap(game) && h.tap("ChangeGameButton")); });
  devices.seconds(1);
  for (D d : {D::A, D::B}) devices.on(d, [](Harness& h) { ASSERT_TRUE(h.tap("OnlineButton")); });
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(
        d, [](Harness&) { return Multi().Connected; }, 2));
  devices.seconds(0.2);
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(ConfirmName(h, "Ace", 2) && PlayRandom(h)); });
  // B starts searching only after A's lobby is visible, which fixes who searches first.
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness& h) { return Shown(h, "Lobby"); }, 2));
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(ConfirmName(h, "Bo", 3) && PlayRandom(h)); });
}

bool OnlinePlayer::PickColour(Harness& h, const std::string& colour) {
  // The own row is the one whose colour button is shown.
  for (const eng::ObjRef& ref : Multi().PlayersActive) {
    eng::Object* row = ref.get();
    eng::Object* button = row ? row->child(3) : nullptr;
    if (!button || !button->activeSelf()) continue;
    // find also returns hidden objects, so the option can be looked up before the tap that opens
    // the choice.
    eng::Object* card = h.find("ColorChoiceCard");
    eng::Object* option = card ? card->findChild(colour) : nullptr;
    return h.tap(*button) && option && h.tap(*option);
  }
  return false;
}

bool OnlinePlayer::Shown(Harness& h, const std::string& name) {
  eng::Object* o = h.find(name);
  // Being found is not enough, as find returns hidden objects too.
  return o && o->activeInHierarchy();
}

std::string OnlinePlayer::AlertText(Harness& h) {
  eng::Object* area = h.find("AlertArea");
  eng::Object* alert = area ? area->child(0) : nullptr;
  eng::Object* text = alert ? alert->child(0) : nullptr;
  // A missing area, alert, text object or text component each ends in an empty string.
  return text && text->text ? text->text->text : "";
}

std::vector<std::string> OnlinePlayer::RowNames() {
  std::vector<std::string> names;
  // Rows whose object is gone are skipped, so the list can be shorter than PlayersActive.
  for (const eng::ObjRef& row : Multi().PlayersActive)
    if (eng::Object* r = row.get()) names.push_back(r->child(1)->text->text);
  return names;
}
