#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "DisplayRun.h"
#include "WorldShot.h"
#include "frontend/Palette.h"
#include "ludo/DiceAndTurn.h"
#include "match/TurnCore.h"
#include "online/MultiPlayer.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

D Dev(int d) {
  return static_cast<D>(d);
}

// A named room of four with three players and a computer seat, drawn by the desktop front-end: the
// maker's lobby with its four rows, and the maker's Ludo board after some turns, four colours on
// it. The pictures go to a folder of the test's own, or to the folder LUDO_SCREENSHOTS names.
TEST(FourPlayerRoom, TheLobbyShowsFourRowsAndTheBoardFourPlayers) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // LUDO_SCREENSHOTS=docs/screenshots keeps the pictures for the README.
  const char* keep = std::getenv("LUDO_SCREENSHOTS");
  const std::string folder = keep ? std::string(keep) : DisplayRun::tempFolder();
  std::cout << "pictures in " << folder << '\n';
  {
    OnlineDevices devices(3);
    const char* names[] = {"Ace", "Bo", "Cy"};
    for (int d = 0; d < 3; ++d) devices.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
    for (int d = 0; d < 3; ++d) {
      ASSERT_TRUE(devices.runUntil(
          Dev(d), [](Harness&) { return P::Multi().Connected; }, 3));
      devices.on(Dev(d), [&](Harness& h) { ASSERT_TRUE(P::ConfirmName(h, names[d], d + 2)); });
    }
    devices.on(D::A, [](Harness& h) {
      ASSERT_TRUE(h.tap("CreateRoomButton") && h.tap("RoomSize4") && h.type("RoomCreatePanelField", "four") &&
                  h.tap("RoomCreatePanelConfirm"));
    });
    ASSERT_TRUE(devices.runUntil(
        D::A, [](Harness& h) { return P::Shown(h, "Lobby"); }, 3));
    for (int d = 1; d < 3; ++d) {
      devices.on(Dev(d), [](Harness& h) { ASSERT_TRUE(P::JoinRoom(h, "four")); });
      ASSERT_TRUE(devices.runUntil(
          Dev(d), [d](Harness&) { return P::RowNames().size() == size_t(d) + 1; }, 3));
      devices.on(Dev(d), [d](Harness& h) { ASSERT_TRUE(P::PickColour(h, d == 1 ? "Blue" : "Yellow")); });
      devices.seconds(1.2);
    }
    devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("AddComputerButton")); });
    devices.seconds(2.2);
    devices.on(D::A, [](Harness&) {
      EXPECT_EQ(P::RowNames(), (std::vector<std::string>{"Ace", "Bo", "Cy", "Computer"}));
    });
    auto lobby = WorldShot::OfDevice(devices, D::A, folder + "/online-lobby-four.png");
    EXPECT_GT(lobby.width, 0);
    devices.on(D::A, [](Harness& h) { ASSERT_TRUE(h.tap("StartMatchButton")); });
    for (int d = 0; d < 3; ++d)
      ASSERT_TRUE(devices.runUntil(
          Dev(d),
          [](Harness& h) { return h.world().activeScene() == "GamePlay" && !h.world().transition().busy(); },
          4));
    // Each player rolls when his prompt shows and takes the first ghuti the roll allows, for a while.
    for (int f = 0; f < 1200; ++f) {
      devices.frames(1);
      for (int d = 0; d < 3; ++d)
        devices.on(Dev(d), [](Harness& h) {
          if (h.find("cahcha")->activeInHierarchy()) {
            h.tap("Dice");
            return;
          }
          const DiceAndTurn* t = DiceAndTurn::turn().get();
          if (!t || t->IsTurnOf != MultiPlayer::MineIs() || !t->AllowedSelection || t->AllowMove) return;
          for (int k = 1; k <= 4; ++k)
            if (h.tap(t->IsTurnOf + std::to_string(k)) && !DiceAndTurn::turn()->AllowedSelection) return;
        });
    }
    devices.on(D::A, [](Harness& h) {
      for (const char* panel : {"RedPanel", "BluePanel", "YellowPanel", "GreenPanel"})
        EXPECT_FALSE(h.find(panel)->child(1)->text->text.empty()) << panel << " names its player";
    });
    auto board = WorldShot::OfDevice(devices, D::A, folder + "/online-board-four.png");
    EXPECT_GT(board.width, 0);
  }
  SDL_Quit();
}

}  // namespace
