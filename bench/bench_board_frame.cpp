#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "../tests/support/Harness.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/SceneManagementGame.h"

namespace {

// The sixteen ghutis spread over the board: a mixed pair-and-one, a stack, three colours on one
// cell, a shared star, lone ghutis on the ring and in home columns, and two still in base.
const std::vector<std::pair<const char*, int>> kSpread = {
    {"Red1", 5},   {"Red2", 5},    {"Blue1", 5},  {"Green1", 20}, {"Green2", 20}, {"Yellow1", 33},
    {"Blue2", 33}, {"Green3", 33}, {"Red3", 9},   {"Yellow2", 9}, {"Blue3", 44},  {"Yellow3", 66},
    {"Red4", 55},  {"Green4", 73}, {"Blue4", 13}, {"Yellow4", 0}};

void Spread(Harness& h) {
  for (const auto& [name, n] : kSpread) {
    if (n == 0) continue;
    eng::Object& ghuti = *h.find(name);
    eng::Object& cell = *h.find(std::to_string(n));
    cell.getComponent<CellHoldingInfo>()->Ghutis.push_back(ghuti);
    HoldingDatas& data = *ghuti.getComponent<HoldingDatas>();
    data.CurrentCell = cell;
    data.InBoard = true;
    data.AboutToRipe = n > 52;
    ghuti.setWorldPosition(cell.worldPosition());
  }
}

// One frame of the loaded Ludo board with crowded cells showing their markers and badges.
void BM_BoardFrame(benchmark::State& state) {
  Harness h;
  DiceAndTurn::colors = {"Red", "Blue", "Yellow", "Green"};
  h.load("GamePlay");
  h.frame();
  Spread(h);
  SceneManagementGame::SceneManagement->IsTurnOf = "Green";
  DiceAndTurn::turn->IsTurnOf = "Green";
  h.frames(5);
  for (auto _ : state) h.frame();
  state.counters["markers"] = static_cast<double>(h.world().tagged("Alert").size());
  state.counters["badges"] = static_cast<double>(h.world().tagged("Count").size());
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
