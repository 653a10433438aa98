/*
 * Reports the first broken rule of the snakes board as text. Inspect first brings the cached
 * pointers up to date, then compares a stamp of revisions and moving ghutis with the previous one.
 * Only a changed stamp recounts the listings and judges the ghutis again, while the turn rule is
 * checked on every call that finds no broken ghuti. The listings must be counted before the ghutis
 * are judged, since CheckPlace relies on those counts.
 */
#include "snakes/SnakesInvariants.h"

#include <algorithm>
#include <cstdlib>

#include "ludo/BoardGhutis.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"

namespace {
constexpr int kLastCell = 100;

}  // namespace

std::string SnakesInvariants::Inspect(eng::World& w) {
  Refresh(w);
  // The ghutis' rules read their states, the cells' lists and which ghuti moves: while none of
  // that has changed since the last inspection, neither have their verdicts.
  Seen seen{HoldingDatas::RevisionOf(w), GhutiList::Revision(), Walked(), Jumped()};
  bool same = seenValid_ && seen == seen_;
  seen_ = seen;
  seenValid_ = true;
  if (!same) {
    ReadListings();
    for (Watched& g : ghutis_) {
      if (!g.object || !g.holding) continue;
      // A moving ghuti may be between cells, so its place is not judged. When the move ends,
      // Walked or Jumped changes the stamp, which brings the ghuti back here at rest.
      bool moving = g.object == seen.walked || g.object == seen.jumped;
      std::string broken = moving ? std::string() : CheckPlace(g);
      if (broken.empty()) broken = CheckFinished(g);
      if (!broken.empty()) return broken;
    }
  }
  return CheckTurn();
}

void SnakesInvariants::Refresh(eng::World& w) {
  // The raw pointers kept below hold only for the same world with an unchanged destroy count.
  // Without a cell "1" haveBoard_ stays false, so the search repeats on each call.
  if (haveBoard_ && world_ == w.id() && destroys_ == w.destroyedCount()) return;
  if (!haveBoard_ || world_ != w.id() || !cells_[0]) FindBoard(w);
  liveCells_.clear();
  for (const eng::ObjRef& ref : cells_) {
    const eng::Object* cell = ref.get();
    const CellHoldingInfo* info = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
    if (info) liveCells_.push_back({&info->Ghutis, cell});
  }
  for (Watched& g : ghutis_) {
    g.object = g.ghuti.get();
    g.holding = g.data.get();
    g.numberedCell = g.numbered.get();
  }
  world_ = w.id();
  destroys_ = w.destroyedCount();
  // The pointers in seen_ may be stale now, so the next comparison must not count as unchanged.
  seenValid_ = false;
}

void SnakesInvariants::FindBoard(eng::World& w) {
  for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = w.find(std::to_string(i + 1));
  ghutis_.clear();
  std::vector<const eng::Object*> objects;
  for (const BoardGhutis::Found& found : BoardGhutis::Find(w)) {
    Watched& watched = ghutis_.emplace_back();
    watched.ghuti = found.ghuti;
    watched.data = found.data;
    // Pushed in the same order as ghutis_, so that a place in places_ is also an index into
    // ghutis_.
    objects.push_back(found.ghuti);
  }
  places_.Build(objects);
  haveBoard_ = static_cast<bool>(cells_[0]);
}

void SnakesInvariants::ReadListings() {
  for (Watched& g : ghutis_) {
    g.listed = 0;
    g.listedOn = nullptr;
  }
  for (const CellView& view : liveCells_) {
    if (view.ghutis->empty()) continue;
    for (const eng::ObjRef& listed : *view.ghutis) {
      const eng::Object* g = listed.get();
      Watched* watched = g ? WatchedAs(*g) : nullptr;
      if (!watched) continue;
      ++watched->listed;
      watched->listedOn = view.cell;
    }
  }
}

SnakesInvariants::Watched* SnakesInvariants::WatchedAs(const eng::Object& g) {
  int i = places_.PlaceOf(g);
  if (i < 0) return nullptr;
  Watched& watched = ghutis_[static_cast<size_t>(i)];
  // places_ is not rebuilt after a destroy, so the address must still match the resolved ghuti.
  return watched.object == &g ? &watched : nullptr;
}

const eng::Object* SnakesInvariants::Walked() {
  const DiceAndTurnSnake* turn = DiceAndTurnSnake::turn().get();
  return turn && turn->crt.running() ? turn->_GlobalSelected.get() : nullptr;
}

const eng::Object* SnakesInvariants::Jumped() {
  const CutOff* cut = CutOff::cut().get();
  return cut && cut->allow ? cut->Cutted.get() : nullptr;
}

int SnakesInvariants::CellNumber(Watched& g, eng::Object& cell) {
  if (&cell != g.numberedCell) {
    g.numbered = cell;
    g.numberedCell = &cell;
    // A name that does not start with a number gives 0, which the range check in CheckPlace
    // rejects.
    g.cellNumber = std::atoi(cell.name().c_str());
  }
  return g.cellNumber;
}

std::string SnakesInvariants::CheckPlace(Watched& g) const {
  const HoldingDatas& h = *g.holding;
  const std::string& name = g.object->name();
  eng::Object* cell = h.CurrentCell.get();
  if (!cell) return name + " stands on no cell";
  int number = CellNumber(g, *cell);
  if (number < 1 || number > kLastCell) return name + " stands on cell " + cell->name();
  if (!h.InBoard && number != 1) return name + " has not started but stands on cell " + cell->name();
  // Both tests are needed: a ghuti on cell 14 that is listed on 14 and 20 has listed 2 and
  // listedOn 20, while one listed only on 20 has the right count but the wrong cell.
  if (g.listed != 1 || g.listedOn != cell)
    return name + " stands on cell " + cell->name() + " but is listed " + std::to_string(g.listed) +
           " times" + (g.listedOn ? ", last on cell " + g.listedOn->name() : std::string());
  if (h.InBoard && cell->getComponent<SnakeDest>()) return name + " rests on the jump start " + cell->name();
  return {};
}

std::string SnakesInvariants::CheckTurn() {
  const DiceAndTurnSnake* turn = DiceAndTurnSnake::turn().get();
  if (!turn || (WinnerList::GetWinner() && WinnerList::GetWinner()->GameOver)) return {};
  const auto& blocked = DiceAndTurnSnake::blockedColors();
  // Judged only while a roll is allowed; with the dice closed, IsTurnOf may still name a blocked
  // colour.
  if (turn->allowDice && std::find(blocked.begin(), blocked.end(), turn->IsTurnOf) != blocked.end())
    return "the finished colour " + turn->IsTurnOf + " has the turn";
  return {};
}

std::string SnakesInvariants::CheckFinished(Watched& g) {
  const HoldingDatas& h = *g.holding;
  if (g.finished && !h.GotOver) return g.object->name() + " was finished and is no longer";
  // A finished ghuti without a cell passes here; CheckPlace reports it once at rest.
  if (eng::Object* cell = h.GotOver ? h.CurrentCell.get() : nullptr;
      cell && CellNumber(g, *cell) != kLastCell)
    return g.object->name() + " is finished on cell " + cell->name();
  g.finished = h.GotOver;
  return {};
}
