/*
 * Plays the online screens and boards on simulated devices, then checks them in two ways: by the
 * state of live objects and by the colours of pixels in pictures taken at the same moment. Most
 * tests post steps to a device with devices.on and let time pass with devices.seconds, so a check
 * only holds if the wait before it is long enough for the screen to settle. The connecting panel
 * and the waiting ghutis use a Harness of their own instead. The last test goes furthest, with a
 * real server, a real socket and the desktop game as a separate process.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DisplayRun.h"
#include "WorldShot.h"
#include "frontend/OnlineClient.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "menu/MenuScreenHandle.h"
#include "net/NetServices.h"
#include "online/MultiPlayer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"
#include "tests/support/ServerThread.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

// The screens of online play a first-time player meets, drawn by the desktop front-end into 720 x 1280
// pictures: the way back from the game screen, the connecting panel, the lobby. With LUDO_KEEP_SHOTS
// naming a folder the pictures are copied there to be looked at.
class OnlineTrialScreens : public ::testing::Test {
 protected:
  // SDL's video is started once per suite, since the pictures are drawn by the front-end;
  // OnlineTrialBoards inherits this pair and runs it for its own suite.
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  // Returns the picture as read back from the written PNG, so the pixels a test samples are those
  // in the file. Within one test each name must be new, or the later picture overwrites the
  // earlier one.
  PngReader::Picture Shoot(D d, const std::string& name) {
    std::string file = folder_ + "/" + name + ".png";
    PngReader::Picture picture = WorldShot::OfDevice(devices, d, file);
    // The named folder must exist already: copy_file does not create it and throws. Overwriting
    // lets a second run replace the pictures of the first.
    if (const char* keep = std::getenv("LUDO_KEEP_SHOTS"))
      std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return picture;
  }

  OnlineDevices devices{2, {}, OnlineDevices::Services::InProcess};
  // GoogleTest builds a new fixture for each test, so every test asks for its own folder and equal
  // picture names in two tests do not meet there.
  std::string folder_ = DisplayRun::tempFolder();
};

// Walks from the rooms screen to the game screen and back by the same OnlineGameButton, then out
// to the menu. The 1.5 s waits let one screen give way to the next before the following check or
// tap.
TEST_F(OnlineTrialScreens, TheGameScreenOfOnlinePlayChoosesTheGameOnlyAndBackLeavesTheMenuWhole) {
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  devices.seconds(0.5);
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "Ace", 2)); });
  devices.seconds(0.2);
  Shoot(D::A, "rooms");
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("OnlineGameButton")); });
  devices.seconds(1.5);
  Shoot(D::A, "online-game-screen");
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "Snake"));
    EXPECT_FALSE(P::Shown(h, "QuickStartButton")) << "no local start offered in online play";
    EXPECT_FALSE(P::Shown(h, "OnlineBackButton")) << "the switch is the one way back";
    ASSERT_TRUE(h.tap("Snake"));
    ASSERT_TRUE(h.tap("OnlineGameButton"));
  });
  devices.seconds(1.5);
  devices.on(D::A, [](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "CreateRoomButton")) << "back on the rooms screen";
    // A button's label is the text of its first child. Both labels are read after the round trip,
    // so a wording changed for the game screen and not put back would show here.
    EXPECT_EQ(h.find("OnlineGameButton")->child(0)->text->text, "CHANGE GAME");
    EXPECT_EQ(h.find("OnlineBackButton")->child(0)->text->text, "BACK");
    ASSERT_TRUE(h.tap("OnlineBackButton"));
  });
  devices.seconds(1.5);
  Shoot(D::A, "after-back");
  devices.on(D::A, [](Harness& h) {
    EXPECT_FALSE(P::Shown(h, "GameTitle")) << "the game screen left with online play";
    EXPECT_TRUE(P::Shown(h, "StartButton"));
    EXPECT_EQ(h.find("OnlineGameButton")->child(0)->text->text, "CHANGE GAME");
    // The hit test at RedName's own position must give RedName itself; anything left lying over
    // the menu would be returned instead, even if it could not be seen.
    EXPECT_EQ(h.world().input().hitTest(h.find("RedName")->worldPosition()), h.find("RedName"))
        << "the seats take taps again";
    // The local game screen still offers its quick match.
    ASSERT_TRUE(h.tap("ChangeGameButton"));
  });
  devices.seconds(1.5);
  devices.on(D::A, [](Harness& h) { EXPECT_TRUE(P::Shown(h, "QuickStartButton")); });
}

TEST_F(OnlineTrialScreens, TheJoinerOfANamedRoomSeesHisOwnRowAndWhyTheMatchCannotStart) {
  for (D d : {D::A, D::B}) devices.on(d, [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  devices.seconds(0.5);
  devices.on(D::A, [](Harness& h) {
    // Set in device A's own step and before the room is made, so that the lobby has an address to
    // offer when InviteText is checked.
    MatchContext::Current().multiPlayer.inviteBase = "http://127.0.0.1:7357/";
    ASSERT_TRUE(P::ConfirmName(h, "Ace", 2) && P::CreateRoom(h, "den"));
  });
  // The room has to exist before B asks for it by name, so the two steps cannot share one wait.
  devices.seconds(0.5);
  devices.on(D::B, [](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, "Bo", 3) && P::JoinRoom(h, "den")); });
  devices.seconds(1.5);
  Shoot(D::A, "lobby-creator");
  devices.on(D::A, [](Harness& h) { EXPECT_TRUE(P::Shown(h, "InviteText")); });
  // The picture is taken first and then read at positions asked of the live world. No time is let
  // pass in between, so the two agree.
  PngReader::Picture lobby = Shoot(D::B, "lobby-joiner-same-colour");
  devices.on(D::B, [&lobby](Harness& h) {
    ASSERT_TRUE(P::Shown(h, "LobbyHint"));
    // The own row's mark is drawn in its green over the row's white.
    eng::Object* mark = P::Multi().PlayersActive[1]->child(4);
    EXPECT_TRUE(mark->activeInHierarchy());
    // Reference point (0, 0) is the middle of the 720 x 1280 picture and one unit is one pixel, so
    // this reads 30 pixels to the left of the mark's centre.
    auto rgb = WorldShot::At(lobby, mark->worldPosition() + eng::Vec3{-30, 0, 0});
    EXPECT_TRUE(DisplayRun::near(rgb, {52, 168, 86}))
        << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
  });
}

// Connects over real sockets to a loopback port picked as free, so that the attempt fails and the
// panel has a reason to show.
TEST_F(OnlineTrialScreens, TheConnectingPanelSaysWhereWhyAndWhen) {
  Harness h;
  net::ClientSettings settings;
  settings.server = "ws://127.0.0.1:" + std::to_string(FreeLoopbackPort());
  settings.service = {"ludo-test", "ludo-test", "1", ""};
  h.world().setServices(net::NetServices::create(settings));
  ASSERT_TRUE(P::OpenOnline(h));
  // A real connection takes real time, so the loop sleeps as well as running frames: at most 500
  // rounds of 10 ms, about 5 s, and fewer once the reason has a text. If none comes the loop just
  // ends, and the ink count below fails.
  for (int i = 0; i < 500 && h.find("ConnectionPanelDetail1")->text->text.empty(); ++i) {
    h.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string file = folder_ + "/connecting.png";
  std::optional<PngReader::Picture> picture = WorldShot::take(h.world(), file);
  ASSERT_TRUE(picture);
  if (const char* keep = std::getenv("LUDO_KEEP_SHOTS"))
    std::filesystem::copy_file(file, std::string(keep) + "/connecting.png",
                               std::filesystem::copy_options::overwrite_existing);
  // The reason is drawn in red ink on the card.
  eng::Object* reason = h.find("ConnectionPanelDetail1");
  // Samples one row of 401 pixels through the middle of the text, from 200 left of its centre to
  // 200 right. The letters cover only part of the row, so more than 20 red pixels are enough.
  int red = 0;
  for (float x = -200; x <= 200; ++x) {
    auto p = WorldShot::At(*picture, reason->worldPosition() + eng::Vec3{x, 0, 0});
    // The comparison adds 1 or 0: a pixel of (200, 40, 40) counts, while white (255, 255, 255)
    // fails on green and blue.
    red += p[0] > 150 && p[1] < 90 && p[2] < 90;
  }
  EXPECT_GT(red, 20) << "the reason is written on the panel";
}

// Whoever is on turn, the ghutis waiting to start look the same in the row beside the board.
TEST_F(OnlineTrialScreens, TheWaitingGhutisOfTheSnakesBoardLookTheSameWhoeverIsOnTurn) {
  Harness h;
  h.load("Menu");
  ASSERT_TRUE(h.tap("ChangeGameButton"));
  h.seconds(1);
  ASSERT_TRUE(h.tap("Snake"));
  ASSERT_TRUE(h.tap("ChangeGameButton"));
  h.seconds(1);
  ASSERT_TRUE(h.tap("StartButton"));
  h.seconds(1.5);
  // Does for this test's own Harness what Shoot does for a device. A failed shot comes back empty,
  // and both are checked together before any pixel is read.
  auto shoot = [&](const std::string& name) {
    std::string file = folder_ + "/" + name + ".png";
    std::optional<PngReader::Picture> picture = WorldShot::take(h.world(), file);
    if (const char* keep = std::getenv("LUDO_KEEP_SHOTS"))
      std::filesystem::copy_file(file, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    return picture;
  };
  std::optional<PngReader::Picture> redOnTurn = shoot("snakes-start-red");
  // The roll is scripted before the tap, so the dice cannot give a number that brings a waiting
  // ghuti into play by chance.
  h.random().dice({3});
  ASSERT_TRUE(h.tap("Dice"));
  h.seconds(1.5);
  std::optional<PngReader::Picture> blueOnTurn = shoot("snakes-start-blue");
  ASSERT_TRUE(redOnTurn && blueOnTurn);
  for (eng::Object* ghuti : h.find("GhutiPos")->children())
    for (eng::Vec3 d : {eng::Vec3{0, 0, 0}, eng::Vec3{0, 9, 0}, eng::Vec3{-9, 0, 0}}) {
      // Both pictures are read at the place the ghuti has now, after the second shot, so the
      // comparison relies on the waiting ghutis not moving in between. The colours must match
      // exactly at the centre, 9 units above it and 9 to its left.
      eng::Vec3 p = ghuti->worldPosition() + d;
      EXPECT_EQ(WorldShot::At(*redOnTurn, p), WorldShot::At(*blueOnTurn, p)) << ghuti->name();
    }
}

// The chat box opens ready for typing with its count of characters left; the bubbles of both players
// leave the dice of the colour on turn uncovered, on both boards.
class OnlineTrialBoards : public OnlineTrialScreens, public ::testing::WithParamInterface<std::string> {
 protected:
  // Both devices meet by random play in the parameter's game and settle on its board.
  void MeetOnTheBoard() {
    // The parameter is a scene name while the search wants the game's name, hence the mapping. A
    // failed ASSERT in this helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    P::SearchTogether(devices, GetParam() == MatchColors::LudoScene ? MatchColors::Ludo : MatchColors::Snake);
    // Leaving the menu scene is not enough: while the transition is busy the board is not ready
    // for taps. Only B is watched, and the extra second gives A time to settle too.
    ASSERT_TRUE(devices.runUntil(
        D::B,
        [](Harness& h) {
          return h.world().activeScene() != MatchColors::MenuScene && !h.world().transition().busy();
        },
        5));
    devices.seconds(1);
  }
};

TEST_P(OnlineTrialBoards, TheChatBoxCountsAndTheBubblesLeaveTheDiceClear) {
  ASSERT_NO_FATAL_FAILURE(MeetOnTheBoard());
  devices.on(D::A, [](Harness& h) {
    ASSERT_TRUE(h.tap("RedChat"));
    // The text is typed but not yet submitted, so the picture one frame later shows the open box
    // with its count.
    ASSERT_TRUE(h.world().input().type("good luck, have fun"));
  });
  devices.frames(1);
  Shoot(D::A, GetParam() + "-chat-box");
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.world().input().submit()); });
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap("BlueChat"));
    // The escaped bytes are a single four-byte UTF-8 character, so a bubble with text beyond ASCII
    // is laid out too.
    ASSERT_TRUE(h.world().input().type("thanks \xF0\x9F\x98\x80 you too"));
    ASSERT_TRUE(h.world().input().submit());
  });
  // Long enough for both messages to cross, and well short of the three seconds after which a
  // bubble hides.
  devices.seconds(0.5);
  for (D d : {D::A, D::B}) {
    PngReader::Picture board = Shoot(d, GetParam() + "-bubbles-" + std::to_string(d));
    devices.on(d, [](Harness& h) {
      eng::Object* dice = h.find("Dice");
      for (const char* colour : {"Red", "Blue"}) {
        eng::Object* bubble = h.find(std::string(colour) + "Bubble");
        ASSERT_TRUE(bubble->activeInHierarchy()) << colour;
        eng::Vec3 b = bubble->worldPosition(), c = dice->worldPosition();
        // Two boxes are apart when, on one axis, twice the distance of their centres is at least
        // the sum of their sizes. With widths 300 and 100, centres 200 apart give 400 >= 400: the
        // edges touch and that still passes. The dice's size is multiplied by its world scale
        // first.
        const bool apart = std::abs(b.x - c.x) * 2 >= bubble->size.x + dice->size.x * dice->worldScale().x ||
                           std::abs(b.y - c.y) * 2 >= bubble->size.y + dice->size.y * dice->worldScale().y;
        EXPECT_TRUE(apart) << colour << "'s bubble covers the dice";
      }
    });
  }
}

// The opponent leaves: the board left alone says who left, over the result it shows at once.
TEST_P(OnlineTrialBoards, TheLastOpponentLeavingIsNamedOverTheResult) {
  ASSERT_NO_FATAL_FAILURE(MeetOnTheBoard());
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(h.tap("LeaveButton"));
    ASSERT_TRUE(h.tap("Yes"));
  });
  devices.seconds(1.5);
  PngReader::Picture left = Shoot(D::A, GetParam() + "-opponent-left");
  devices.on(D::A, [&left](Harness& h) {
    eng::Object* text = h.find("DepartureText");
    ASSERT_TRUE(text->activeInHierarchy());
    int ink = 0;
    // The same row of samples as for the connecting panel, here counting pixels bright in all
    // three channels.
    for (float x = -200; x <= 200; ++x) {
      auto p = WorldShot::At(left, text->worldPosition() + eng::Vec3{x, 0, 0});
      ink += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    EXPECT_GT(ink, 20) << "the notice's white letters are drawn over the result";
  });
}

INSTANTIATE_TEST_SUITE_P(Boards, OnlineTrialBoards,
                         ::testing::Values(MatchColors::LudoScene, MatchColors::SnakeScene));

// The real desktop game started with `--join den` (its online name saved before) goes into online
// play by itself and joins the room a player made on the same ludo-server: his lobby gets the row.
TEST(DesktopInvite, LudoJoinGoesStraightIntoTheNamedRoom) {
  ServerThread server;
  const std::string address = "ws://127.0.0.1:" + std::to_string(server.port());
  Harness maker;
  net::ClientSettings settings;
  settings.server = address;
  // The maker presents the desktop client's own id and version, so that both players ask the
  // server for the same application.
  settings.service = {frontend::OnlineClient::kAppId, frontend::OnlineClient::kAppId,
                      frontend::OnlineClient::kAppVersion, ""};
  maker.world().setServices(net::NetServices::create(settings));
  ASSERT_TRUE(P::OpenOnline(maker));
  // Runs the maker's frames in real time, about 100 a second, because its lobby only takes in news
  // from the server while frames run. With 5 seconds that is up to 500 rounds.
  auto until = [&maker](const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < seconds * 100 && !done(); ++i) {
      maker.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Asked once more, so a condition met by the very last frame still counts.
    return done();
  };
  ASSERT_TRUE(until([] { return P::Multi().Connected; }, 5));
  ASSERT_TRUE(P::ConfirmName(maker, "Ace", 2) && P::CreateRoom(maker, "den"));
  // The game is started only once the lobby is up, so the room it is told to join exists.
  ASSERT_TRUE(until([&maker] { return P::Shown(maker, "Lobby"); }, 5));

  const std::string data = DisplayRun::tempFolder();
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // game starts and reads it.
  std::ofstream(data + "/UserDetails.txt") << "Bo`3\n";
  pid_t game = DisplayRun::start(
      {DisplayRun::binary(), "--data", data, "--server", address, "--join", "den", "--window", "360x640"});
  // The result is kept and checked only after the game is stopped, so a failure does not leave the
  // process running. The 30 s include the start of the program.
  const bool joined = until([] { return P::RowNames() == std::vector<std::string>{"Ace", "Bo"}; }, 30);
  DisplayRun::stop(game);
  EXPECT_TRUE(joined) << "the desktop game joined the room by its invite";
}

}  // namespace
