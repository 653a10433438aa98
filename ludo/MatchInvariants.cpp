#include "ludo/MatchInvariants.h"

#include <algorithm>
#include <cstdlib>

#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"

namespace {
constexpr int kRingEnd = 52;
constexpr int kHomeColumn = 6;

int cellNumber(const eng::Object* cell) {
  return cell ? std::atoi(cell->name().c_str()) : 0;
}

std::string cellName(const eng::Object* cell) {
  return cell ? cell->name() : std::string("none");
}

bool blocked(const std::string& color) {
  const auto& list = DiceAndTurn::blockedColors;
  return std::find(list.begin(), list.end(), color) != list.end();
}
}  // namespace

std::string MatchInvariants::Inspect(eng::World& w) {
  FindCells(w);
  if (std::string broken = ReadListings(); !broken.empty()) return broken;
  for (const std::string& color : MatchColors::All())
    for (const eng::Object* g : w.tagged(color)) {
      if (!g->getComponent<HoldingDatas>()) continue;
      std::string broken = CheckPlace(*g);
      if (broken.empty()) broken = CheckColumn(*g);
      if (broken.empty()) broken = CheckStill(*g, g->getComponent<HoldingDatas>()->GotOver || blocked(color));
      if (!broken.empty()) return broken;
    }
  return {};
}

void MatchInvariants::FindCells(eng::World& w) {
  if (haveCells_ && cells_[0]) return;
  for (size_t i = 0; i < cells_.size(); ++i) {
    eng::Object* cell = w.find(std::to_string(i + 1));
    cells_[i] = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  }
  haveCells_ = true;
}

std::string MatchInvariants::ReadListings() {
  listings_.clear();
  for (const eng::CompRef<CellHoldingInfo>& cell : cells_) {
    if (!cell) continue;
    for (const eng::ObjRef& g : cell->Ghutis) {
      if (!g) return "cell " + cell->object().name() + " lists a ghuti that no longer exists";
      listings_.emplace_back(g.get(), &cell->object());
    }
  }
  return {};
}

bool MatchInvariants::Moving(const eng::Object& g) {
  const DiceAndTurn* turn = DiceAndTurn::turn.get();
  if (turn && turn->_GlobalSelected.is(&g) &&
      (turn->AllowMove || !turn->stopTimer.none() || turn->_Global.running()))
    return true;
  const CutOff* cut = CutOff::cut.get();
  return cut && cut->allow && cut->Cutted.is(&g);
}

int MatchInvariants::Listings(const eng::Object& g, eng::Object*& on) const {
  int n = 0;
  for (const auto& [ghuti, cell] : listings_)
    if (ghuti == &g) {
      on = cell;
      ++n;
    }
  return n;
}

std::string MatchInvariants::CheckPlace(const eng::Object& g) const {
  if (Moving(g)) return {};
  const HoldingDatas& h = *g.getComponent<HoldingDatas>();
  eng::Object* on = nullptr;
  int n = Listings(g, on);
  if (!h.InBoard) {
    if (h.CurrentCell) return g.name() + " is in its base but has the cell " + cellName(h.CurrentCell.get());
    if (n > 0) return g.name() + " is in its base but listed on cell " + cellName(on);
    return {};
  }
  if (!h.CurrentCell) return g.name() + " is on the board without a cell";
  if (n != 1)
    return g.name() + " stands on cell " + cellName(h.CurrentCell.get()) + " but is listed " +
           std::to_string(n) + " times";
  if (!h.CurrentCell.is(on))
    return g.name() + " stands on cell " + cellName(h.CurrentCell.get()) + " but is listed on " +
           cellName(on);
  return {};
}

std::string MatchInvariants::CheckColumn(const eng::Object& g) {
  const HoldingDatas& h = *g.getComponent<HoldingDatas>();
  if (!h.CurrentCell) return {};
  int n = cellNumber(h.CurrentCell.get());
  if (n > kRingEnd && (n > h.max || n <= h.max - kHomeColumn))
    return g.name() + " is on cell " + std::to_string(n) + ", outside its home column ending at " +
           std::to_string(h.max);
  if (h.GotOver && n != h.max) return g.name() + " is finished on cell " + std::to_string(n);
  return {};
}

std::string MatchInvariants::CheckStill(const eng::Object& g, bool mustStay) {
  const HoldingDatas& h = *g.getComponent<HoldingDatas>();
  auto rest = still_.find(g.name());
  if (rest == still_.end()) {
    if (mustStay && !Moving(g)) still_[g.name()] = {h.CurrentCell, g.worldPosition(), h.GotOver};
    return {};
  }
  if (rest->second.finished && !h.GotOver) return g.name() + " was finished and is no longer";
  if (Moving(g) || !(h.CurrentCell == rest->second.cell) || !(g.worldPosition() == rest->second.position))
    return g.name() + " moved after it had to stay where it was";
  return {};
}
