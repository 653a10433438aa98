/*
 * Takes two devices through the search to the match board before each test and fails the setup if
 * either doesn't show it. The scene in the test parameter decides both the game searched for and
 * the turn controller looked up.
 */
#include "tests/support/OnlineBoardFixture.h"

#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/support/OnlinePlayer.h"

using D = OnlineDevices::Device;
using P = OnlinePlayer;

void OnlineBoardFixture::SetUp() {
  ASSERT_NO_FATAL_FAILURE(P::SearchTogether(devices, Ludo() ? MatchColors::Ludo : MatchColors::Snake));
  for (D d : {D::A, D::B})
    ASSERT_TRUE(devices.runUntil(d, OnBoard, 4)) << "device " << d << " shows the board";
}

bool OnlineBoardFixture::Ludo() {
  return Scene() == MatchColors::LudoScene;
}

bool OnlineBoardFixture::OnBoard(Harness& h) {
  // turn() isn't told which device is meant; devices.runUntil makes h's world current before
  // calling this.
  const bool turns =
      Ludo() ? DiceAndTurn::turn().get() != nullptr : DiceAndTurnSnake::turn().get() != nullptr;
  return h.world().activeScene() == Scene() && !h.world().transition().busy() && turns;
}

std::string OnlineBoardFixture::Name(const ::testing::TestParamInfo<ParamType>& info) {
  const std::string board = std::get<0>(info.param) == MatchColors::LudoScene ? "Ludo" : "Snakes";
  return board + "_" + OnlineServers::name(std::get<1>(info.param));
}
