#include "snakes/SnakesInvariants.h"

#include <algorithm>
#include <cstdlib>

#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"

namespace {
constexpr int kLastCell = 100;

}  // namespace

void SnakesInvariants::FindCells(eng::World& w) {
  if (cells_[0]) return;
  for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = w.find(std::to_string(i + 1));
}

int SnakesInvariants::Listings(const eng::Object& g, const eng::Object*& on) const {
  int n = 0;
  for (const eng::ObjRef& cell : cells_) {
    auto* info = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
    if (!info) continue;
    int here = static_cast<int>(std::count_if(info->Ghutis.begin(), info->Ghutis.end(),
                                              [&](const eng::ObjRef& r) { return r.is(&g); }));
    if (here > 0) on = cell.get();
    n += here;
  }
  return n;
}

std::string SnakesInvariants::Inspect(eng::World& w) {
  FindCells(w);
  for (const std::string& color : MatchColors::All())
    for (const eng::Object* g : w.tagged(color)) {
      if (!g->getComponent<HoldingDatas>()) continue;
      std::string broken = Moving(*g) ? std::string() : CheckPlace(*g);
      if (broken.empty()) broken = CheckFinished(*g);
      if (!broken.empty()) return broken;
    }
  return CheckTurn();
}

bool SnakesInvariants::Moving(const eng::Object& g) {
  const DiceAndTurnSnake* turn = DiceAndTurnSnake::turn.get();
  if (turn && turn->_GlobalSelected.is(&g) && turn->crt.running()) return true;
  const CutOff* cut = CutOff::cut.get();
  return cut && cut->allow && cut->Cutted.is(&g);
}

std::string SnakesInvariants::CheckPlace(const eng::Object& g) const {
  const HoldingDatas& h = *g.getComponent<HoldingDatas>();
  const eng::Object* cell = h.CurrentCell.get();
  if (!cell) return g.name() + " stands on no cell";
  int number = std::atoi(cell->name().c_str());
  if (number < 1 || number > kLastCell) return g.name() + " stands on cell " + cell->name();
  if (!h.InBoard && number != 1) return g.name() + " has not started but stands on cell " + cell->name();
  const eng::Object* on = nullptr;
  int n = Listings(g, on);
  if (n != 1 || on != cell)
    return g.name() + " stands on cell " + cell->name() + " but is listed " + std::to_string(n) + " times" +
           (on ? ", last on cell " + on->name() : std::string());
  if (h.InBoard && cell->getComponent<SnakeDest>())
    return g.name() + " rests on the jump start " + cell->name();
  return {};
}

std::string SnakesInvariants::CheckTurn() {
  const DiceAndTurnSnake* turn = DiceAndTurnSnake::turn.get();
  if (!turn || (WinnerList::GetWinner && WinnerList::GetWinner->GameOver)) return {};
  const auto& blocked = DiceAndTurnSnake::blockedColors;
  if (turn->allowDice && std::find(blocked.begin(), blocked.end(), turn->IsTurnOf) != blocked.end())
    return "the finished colour " + turn->IsTurnOf + " has the turn";
  return {};
}

std::string SnakesInvariants::CheckFinished(const eng::Object& g) {
  const HoldingDatas& h = *g.getComponent<HoldingDatas>();
  bool& was = finished_[g.name()];
  if (was && !h.GotOver) return g.name() + " was finished and is no longer";
  if (h.GotOver && h.CurrentCell && std::atoi(h.CurrentCell->name().c_str()) != kLastCell)
    return g.name() + " is finished on cell " + h.CurrentCell->name();
  was = h.GotOver;
  return {};
}
