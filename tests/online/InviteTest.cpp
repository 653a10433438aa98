#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "online/MultiPlayer.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;
using Names = std::vector<std::string>;

std::string Text(Harness& h, const std::string& name) {
  return h.find(name)->text->text;
}

// Two devices over the services of the parameter: A makes a named room and passes its invite on, B
// opens the game with that invite.
class Invite : public ::testing::TestWithParam<OnlineDevices::Services> {
 protected:
  // A, "Ace", opens online play, confirms its name and makes the room "den o'mine" (a name that
  // needs quoting and encoding); inviteBase is the address A's game runs at (empty: the desktop).
  void MakeRoom(const std::string& inviteBase) {
    devices.on(D::A, [&inviteBase](Harness& h) {
      MatchContext::Current().multiPlayer.inviteBase = inviteBase;
      ASSERT_TRUE(P::OpenOnline(h));
    });
    ASSERT_TRUE(devices.runUntil(
        D::A, [](Harness&) { return P::Multi().Connected; }, 2));
    devices.on(
        D::A, [](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "Ace", 2) && P::CreateRoom(h, "den o'mine")); });
    ASSERT_TRUE(devices.runUntil(
        D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 2));
  }

  OnlineDevices devices{2, {}, GetParam()};
};

TEST_P(Invite, TheCreatorsInviteIsTheCommandLineOnTheDesktopAndThePagesAddressInTheBrowser) {
  ASSERT_NO_FATAL_FAILURE(MakeRoom(""));
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "InviteText"));
    EXPECT_EQ(Text(h, "InviteText"), "Invite a friend: ludo --join 'den o'\\''mine'");
    MatchContext::Current().multiPlayer.inviteBase =
        "http://127.0.0.1:8080/?server=ws%3A%2F%2F127.0.0.1%3A7357";
    EXPECT_EQ(MultiPlayer::InviteTo("den o'mine"),
              "http://127.0.0.1:8080/?server=ws%3A%2F%2F127.0.0.1%3A7357&room=den%20o%27mine");
    MatchContext::Current().multiPlayer.inviteBase = "http://127.0.0.1:8080/";
    EXPECT_EQ(MultiPlayer::InviteTo("den"), "http://127.0.0.1:8080/?room=den");
  });
}

// The invite opened: the menu goes into online play by itself, the name panel comes first, and its
// confirmation leads straight into the room's lobby; the invite is used once.
TEST_P(Invite, OpeningAnInviteGoesThroughTheNamePanelStraightIntoTheRoom) {
  ASSERT_NO_FATAL_FAILURE(MakeRoom("http://127.0.0.1:8080/"));
  devices.on(D::B, [](Harness& h) {
    MatchContext::Current().multiPlayer.joinByInvite = "den o'mine";
    h.load(MatchColors::MenuScene);
  });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness&) { return P::Multi().Connected; }, 2));
  devices.seconds(0.3);
  devices.on(D::B, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "MultiPlayerPanel")) << "online play opened by itself";
    EXPECT_TRUE(P::Shown(h, "AvatarSelectionPanel")) << "the name comes first";
    EXPECT_FALSE(P::Shown(h, "Lobby"));
    ASSERT_TRUE(P::ConfirmName(h, "Bo", 3));
  });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness&) { return P::RowNames().size() == 2; }, 2));
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(P::RowNames(), (Names{"Ace", "Bo"}));
    EXPECT_EQ(Text(h, "RoomName"), "Room name: den o'mine");
    EXPECT_FALSE(P::Shown(h, "InviteText")) << "the joiner has no invite to pass on";
    EXPECT_TRUE(MatchContext::Current().multiPlayer.joinByInvite.empty());
    ASSERT_TRUE(h.tap("Leave"));
  });
  devices.seconds(1.5);
  devices.on(D::B, [](Harness& h) { EXPECT_FALSE(P::Shown(h, "Lobby")) << "left, and not joined again"; });
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness&) { return P::RowNames() == Names{"Ace"}; }, 2));
}

INSTANTIATE_TEST_SUITE_P(Services, Invite, ::testing::ValuesIn(OnlineServers::all()),
                         [](const auto& info) { return OnlineServers::name(info.param); });

}  // namespace
