#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "ai/MachineAI.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"

// The comma-separated fields of a turn record.
inline std::vector<std::string> fields(const std::string& record) {
  std::vector<std::string> out;
  std::stringstream in(record);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  return out;
}

// How a board is set up before it loads.
struct LudoSetup {
  uint64_t seed = 1;
  bool multiPlayer = false;          // create a multiplayer controller kept across the load
  std::function<void()> beforeLoad;  // more match configuration, as the menu or lobby would set it
};

// A Ludo board played the way people play it: the match configuration is set as the menu would,
// the board is loaded, and rolls (scripted) and choices are taps. place() puts a ghuti on a cell
// directly, as test set-up only.
class LudoBoard {
 public:
  // Loads "GamePlay" for colors (in turn order).
  explicit LudoBoard(std::vector<std::string> colors, LudoSetup setup = {}) : h(setup.seed) {
    SceneManagementGame::GameType() = MatchColors::Ludo;
    for (const std::string& c : MatchColors::All()) {
      SceneManagementGame::PlayerNames()[c] = c + " player";
      SceneManagementGame::PlayerImage()[c] = std::nullopt;
    }
    if (setup.multiPlayer) {
      eng::Object& multi = h.world().create("Multi");
      multi.setTag("Multi");
      multi.addComponent<MultiPlayer>();
      h.frame();
    }
    DiceAndTurn::colors() = std::move(colors);
    if (setup.beforeLoad) setup.beforeLoad();
    h.load("GamePlay");
  }

  DiceAndTurn& turn() { return *DiceAndTurn::turn().get(); }
  WinnerList& results() { return *WinnerList::GetWinner().get(); }
  HoldingDatas& data(const std::string& ghuti) { return *h.find(ghuti)->getComponent<HoldingDatas>(); }
  CellHoldingInfo& cell(int n) { return *h.find(std::to_string(n))->getComponent<CellHoldingInfo>(); }

  // The names of the ghutis listed on cell n, in arrival order.
  std::vector<std::string> on(int n) {
    std::vector<std::string> names;
    for (const eng::ObjRef& g : cell(n).Ghutis) names.push_back(g ? g->name() : "<none>");
    return names;
  }
  // The number of the cell ghuti stands on (0 in its base).
  int cellOf(const std::string& ghuti) {
    eng::Object* c = data(ghuti).CurrentCell.get();
    return c ? std::stoi(c->name()) : 0;
  }

  // Test set-up: puts ghuti on cell n as if it had walked there.
  void place(const std::string& ghuti, int n) {
    HoldingDatas& d = data(ghuti);
    d.InBoard = true;
    d.AboutToRipe = n > 52;
    d.CurrentCell = h.find(std::to_string(n));
    cell(n).Ghutis.push_back(h.find(ghuti));
    h.find(ghuti)->setWorldPosition(h.find(std::to_string(n))->worldPosition());
  }

  // Scripts the next roll and taps the dice; false when the tap was refused.
  bool roll(int face) {
    h.random().dice({face});
    return h.tap("Dice");
  }
  // Rolls and lets the dice routine show the face (0.5 s).
  bool rollAndShow(int face) {
    bool tapped = roll(face);
    h.seconds(0.5 + Harness::kFrame);
    return tapped;
  }
  // Taps a ghuti; true when the choice was accepted (the roll's selection is used up).
  bool choose(const std::string& ghuti) {
    h.tap(ghuti);
    return turn()._GlobalSelected.is(h.find(ghuti)) && !turn().AllowedSelection && turn().AllowMove;
  }
  // Runs frames until the dice may be rolled again (the move and its turn check are over).
  bool settle(double maxSeconds = 5) {
    return h.runUntil([&] { return turn().allowDice; }, maxSeconds);
  }

  Harness h;
};
