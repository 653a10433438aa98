#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/menu/MenuFixture.h"
#include "tests/support/OnlinePlayer.h"
#include "tests/support/OnlineServers.h"

namespace {

// The menu of a device on ludo-server's rules in this process, or on a ludo-server (or two nodes sharing
// one Redis) of its own, as the parameter says.
class OnlineEntry : public MenuFixture, public ::testing::WithParamInterface<OnlineServers::Services> {
 protected:
  // The device is connected before any menu is loaded, so the menu finds its services in place
  // from its first frame.
  void SetUp() override { h.world().setServices(servers.connectDevice(0)); }
  // The servers belong to this class and the harness to its base, so the servers are destroyed
  // first. Detaching here keeps the world from holding services whose servers are gone.
  void TearDown() override { h.world().setServices(nullptr); }

  // Runs frames until done() holds, at most seconds (over a network, of game and of wall time).
  bool Until(const std::function<bool()>& done, double seconds) { return servers.runUntil(h, done, seconds); }
  // Opens online play and lets the connection come up.
  void OpenAndConnect() {
    ASSERT_TRUE(OnlinePlayer::OpenOnline(h));
    // The wait stops as soon as the flag is set; the extra frame lets the menu act on it, for
    // instance by hiding the connection panel.
    ASSERT_TRUE(Until([] { return OnlinePlayer::Multi().Connected; }, 1));
    h.frame();
  }
  MultiPlayer& Multi() { return OnlinePlayer::Multi(); }
  std::string Sprite(const std::string& name) { return h.find(name)->image->sprite.art; }

  OnlineServers servers{GetParam()};
};

TEST_P(OnlineEntry, OpeningOnlineClearsTheLocalSeatsAndTheConnectionBringsTheFirstColour) {
  LoadMenu();
  SetType("Green", "COMPUTER");
  SceneManagementGame::GameType() = "Snake";
  ASSERT_TRUE(h.tap("OnlineButton"));
  EXPECT_TRUE(DiceAndTurn::colors().empty());
  EXPECT_TRUE(DiceAndTurnSnake::colors().empty());
  EXPECT_TRUE(MachineAI::UnderMachine().empty());
  EXPECT_FALSE(MachineAI::MachineTurn() || DiceAndTurn::MachineInvolved());
  EXPECT_TRUE(SceneManagementGame::PlayerNames().empty());
  EXPECT_TRUE(SceneManagementGame::PlayerImage().empty());
  EXPECT_EQ(Multi().playerData.at("GameType"), eng::PropertyValue(std::string("Snake")));
  EXPECT_TRUE(OnlinePlayer::Shown(h, "MultiPlayerPanel"));
  EXPECT_TRUE(OnlinePlayer::Shown(h, "ConnectionPanel")) << "shown while the connection is asked for";

  ASSERT_TRUE(Until([this] { return Multi().Connected; }, 1));
  h.frame();
  EXPECT_FALSE(OnlinePlayer::Shown(h, "ConnectionPanel"));
  EXPECT_EQ(DiceAndTurn::colors(), Colors{"Red"});
  EXPECT_EQ(DiceAndTurnSnake::colors(), Colors{"Red"});
  EXPECT_TRUE(OnlinePlayer::Shown(h, "AvatarSelectionPanel")) << "nothing was saved yet";

  ASSERT_TRUE(h.tap("OnlineBackButton"));
  EXPECT_FALSE(OnlinePlayer::Shown(h, "MultiPlayerPanel"));
  EXPECT_EQ(Type("Green"), "COMPUTER") << "the seat labels keep their words";
  EXPECT_EQ(DiceAndTurn::colors(), Colors{"Red"});
}

TEST_P(OnlineEntry, NameAndAvatarAreConfirmedOnlyTogetherAndComeBackAtTheNextVisit) {
  OpenAndConnect();
  ASSERT_TRUE(h.type("OnlineNameField", "Ace"));
  // A name without an avatar is refused. The opposite case, an avatar without a name, follows
  // below.
  ASSERT_TRUE(h.tap("OnlineNameConfirm"));
  EXPECT_EQ(AlertText(), "Please enter username and select avatar");
  EXPECT_FALSE(eng::DataFolder::exists(UserFile()));

  ASSERT_TRUE(h.tap("OnlineAvatar2"));
  EXPECT_EQ(Sprite("OnlineAvatar2"), "avatarSelected/2");
  ASSERT_TRUE(h.tap("OnlineAvatar4"));
  EXPECT_EQ(Sprite("OnlineAvatar2"), "avatar/2") << "the first choice gets its plain picture back";
  EXPECT_EQ(Sprite("OnlineAvatar4"), "avatarSelected/4");
  EXPECT_EQ(Multi().AvatarIndex, 4);
  // An alert stays for two seconds and the next refusal uses the same words. Without this wait the
  // check below could pass on the old alert.
  h.seconds(2.1);
  eng::Object& field = *h.find("OnlineNameField");
  field.input->text.clear();
  ASSERT_TRUE(h.tap("OnlineNameConfirm"));
  EXPECT_EQ(AlertText(), "Please enter username and select avatar");
  h.seconds(2.1);

  ASSERT_TRUE(h.type("OnlineNameField", "A`ce"));
  EXPECT_EQ(field.input->text, "Ace") << "the file's field separator cannot be typed";
  ASSERT_TRUE(h.tap("OnlineNameConfirm"));
  // The file holds the name, the separator and the avatar number on one line, which is why a
  // separator inside the name would break it.
  EXPECT_EQ(ReadRaw(UserFile()), "Ace`4\n");
  EXPECT_FALSE(OnlinePlayer::Shown(h, "AvatarSelectionPanel"));
  EXPECT_EQ(Multi().PlayerName, "Ace");
  EXPECT_EQ(Multi().playerData.at("Avatar"), eng::PropertyValue(4));
  EXPECT_EQ(Multi().playerData.at("col"), eng::PropertyValue(std::string("Red")));

  // A fresh menu on the same connection: the saved details hide the panel at once.
  ASSERT_TRUE(h.tap("RestartButton"));
  FinishFade();
  h.frame();
  ASSERT_TRUE(h.tap("OnlineButton"));
  // The connection is already up, so one frame is enough here and there is no wait for it.
  h.frame();
  EXPECT_FALSE(OnlinePlayer::Shown(h, "AvatarSelectionPanel"));
  EXPECT_FALSE(OnlinePlayer::Shown(h, "ConnectionPanel"));
  EXPECT_EQ(Multi().PlayerName, "Ace");
  EXPECT_EQ(Multi().playerData.at("Avatar"), eng::PropertyValue(4));
  EXPECT_EQ(Menu()._GlobalIndex, 0) << "an avatar must be tapped again before a new confirmation";
}

TEST_P(OnlineEntry, ClosingTheWaitAsksToLeaveTheRoomJoinedAfterIt) {
  OpenAndConnect();
  ASSERT_TRUE(OnlinePlayer::ConfirmName(h, "Ace", 1));
  ASSERT_TRUE(OnlinePlayer::CreateRoom(h, "den"));
  EXPECT_TRUE(OnlinePlayer::Shown(h, "Loading"));
  ASSERT_TRUE(h.tap("LoadingButton"));
  EXPECT_FALSE(OnlinePlayer::Shown(h, "Loading"));
  // Closing the wait only records the wish to leave, because the join is still under way. The flag
  // is cleared when the join completes, and the room is left then.
  EXPECT_TRUE(Multi().delete_);
  ASSERT_TRUE(Until([this] { return !Multi().delete_; }, 1)) << "the join completes";
  ASSERT_TRUE(Until([this] { return h.world().services()->rooms().room() == nullptr; }, 1))
      << "the room was left as soon as it was joined";
  // Waited for separately, since the device may be out of the room before the servers have removed
  // it.
  EXPECT_TRUE(Until([this] { return servers.roomCount() == 0; }, 1));
  EXPECT_FALSE(OnlinePlayer::Shown(h, "Lobby"));

  // Closing another panel asks for nothing.
  ASSERT_TRUE(h.tap("JoinRoomButton"));
  ASSERT_TRUE(h.tap("RoomJoinPanelClose"));
  EXPECT_FALSE(OnlinePlayer::Shown(h, "RoomJoinPanel"));
  EXPECT_FALSE(Multi().delete_);
}

TEST_P(OnlineEntry, TheNewMenuLeavesTheRoomOfTheMatchBefore) {
  OpenAndConnect();
  ASSERT_TRUE(OnlinePlayer::ConfirmName(h, "Ace", 1));
  ASSERT_TRUE(OnlinePlayer::CreateRoom(h, "den"));
  ASSERT_TRUE(Until([this] { return OnlinePlayer::Shown(h, "Lobby"); }, 1));
  ASSERT_EQ(servers.roomCount(), 1u);
  Menu().RestartGame();
  FinishFade();
  h.frames(3);
  EXPECT_TRUE(Until([this] { return h.world().services()->rooms().room() == nullptr; }, 1));
  EXPECT_TRUE(Until([this] { return servers.roomCount() == 0; }, 1));
  EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Red", "Blue", "Yellow", "Green"}))
      << "returning to the master server leaves the seats of the fresh menu alone";
  EXPECT_FALSE(Multi().GotDtails);
}

// In this process only, where the rules give no resume grace: over the network a short drop is
// resumed unnoticed, and net/ tests the drop that outlasts the grace.
class OnlineEntryInProcess : public OnlineEntry {};

TEST_P(OnlineEntryInProcess, AMenuThatFoundTheConnectionUpStillAsksForItAgainAfterADrop) {
  OpenAndConnect();
  Menu().RestartGame();
  FinishFade();
  h.frame();
  ASSERT_TRUE(h.tap("OnlineButton"));
  h.frame();
  ASSERT_TRUE(Multi().Connected);
  servers.inProcess().dropConnection(0);
  h.frames(2);
  EXPECT_FALSE(Multi().Connected);
  ASSERT_TRUE(h.runUntil([this] { return Multi().Connected; }, 1.1)) << "asked for again within a second";
  h.frame();
  EXPECT_FALSE(OnlinePlayer::Shown(h, "ConnectionPanel"));
}

// The shown controls of the world: visible objects with a button, a toggle or a text field.
std::vector<eng::Object*> ShownControls(eng::World& w) {
  std::vector<eng::Object*> pending = w.roots(), controls;
  while (!pending.empty()) {
    eng::Object* o = pending.back();
    pending.pop_back();
    // Skipping an inactive object before its children are added leaves its whole subtree out.
    if (!o->activeInHierarchy()) continue;
    pending.insert(pending.end(), o->children().begin(), o->children().end());
    if (o->button || o->input || o->toggle) controls.push_back(o);
  }
  return controls;
}

bool Overlap(const eng::Object& a, const eng::Object& b) {
  eng::Vec3 d = a.worldPosition() - b.worldPosition();
  // Strict comparisons on both axes let controls share an edge without counting as overlapping.
  return std::abs(d.x) < (a.size.x + b.size.x) / 2 && std::abs(d.y) < (a.size.y + b.size.y) / 2;
}

// Every control that a tap can reach on the panel now on top lies inside the portrait frame,
// overlaps no other reachable control and is what a tap at its centre hits; every other shown
// control is covered.
void CheckReachable(Harness& h, const std::string& screen, size_t expected) {
  std::vector<eng::Object*> reachable;
  // A control under a panel is not what a tap at its centre hits, so it drops out here. The
  // expected count then catches both a control that shows through and one that is wrongly covered.
  for (eng::Object* o : ShownControls(h.world()))
    if (h.world().input().hitTest(o->worldPosition()) == o) reachable.push_back(o);
  // The names go into the failure message, so a wrong count shows at once which controls were
  // reachable.
  std::string names;
  for (eng::Object* o : reachable) names += " " + o->name();
  EXPECT_EQ(reachable.size(), expected) << screen << ":" << names;
  for (size_t i = 0; i < reachable.size(); ++i) {
    eng::Object* o = reachable[i];
    eng::Vec3 c = o->worldPosition();
    EXPECT_LE(std::abs(c.x) + o->size.x / 2, 360.0f) << screen << ": " << o->name();
    EXPECT_LE(std::abs(c.y) + o->size.y / 2, 640.0f) << screen << ": " << o->name();
    for (size_t j = i + 1; j < reachable.size(); ++j)
      EXPECT_FALSE(Overlap(*o, *reachable[j]))
          << screen << ": " << o->name() << " and " << reachable[j]->name();
  }
}

TEST_P(OnlineEntry, EveryOnlinePanelFitsTheFrameAndCoversWhatIsUnderIt) {
  LoadMenu();
  ASSERT_TRUE(h.tap("OnlineButton"));
  CheckReachable(h, "connecting", 1);
  ASSERT_TRUE(Until([this] { return Multi().Connected; }, 1));
  h.frame();
  CheckReachable(h, "name and avatar", 9);
  ASSERT_TRUE(OnlinePlayer::ConfirmName(h, "Ace", 3));
  // The four colours, making and joining a room, random play for two and for four, the top bar.
  CheckReachable(h, "rooms", 10);
  ASSERT_TRUE(h.tap("CreateRoomButton"));
  // The name, the room's size (2, 3 or 4 players), the confirm and the close.
  CheckReachable(h, "create", 6);
  ASSERT_TRUE(h.tap("RoomCreatePanelClose"));
  ASSERT_TRUE(h.tap("JoinRoomButton"));
  CheckReachable(h, "join", 3);
  ASSERT_TRUE(h.tap("RoomJoinPanelClose"));
  ASSERT_TRUE(h.tap("OnlineGameButton"));
  h.seconds(1.5);
  // Opened from online play the game screen offers the two games and the switch back, nothing else.
  CheckReachable(h, "game", 3);
  ASSERT_TRUE(h.tap("OnlineGameButton"));
  h.seconds(1.5);
  ASSERT_TRUE(OnlinePlayer::CreateRoom(h, "den"));
  CheckReachable(h, "waiting", 1);
  ASSERT_TRUE(Until([this] { return !Multi().PlayersActive.empty(); }, 2));
  // The creator's lobby: two game toggles, the own row's colour button, the start, a seat given to
  // the computer and taken back, and the leave.
  CheckReachable(h, "lobby", 7);
  ASSERT_TRUE(h.tap(*Multi().PlayersActive.front()->child(3)));
  CheckReachable(h, "colour choice", 4);
}

INSTANTIATE_TEST_SUITE_P(Services, OnlineEntry, ::testing::ValuesIn(OnlineServers::all()),
                         [](const auto& info) { return OnlineServers::name(info.param); });
INSTANTIATE_TEST_SUITE_P(Services, OnlineEntryInProcess, ::testing::Values(OnlineServers::Services::InProcess),
                         [](const auto& info) { return OnlineServers::name(info.param); });

}  // namespace
