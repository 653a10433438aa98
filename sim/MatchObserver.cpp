#include "sim/MatchObserver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"

namespace {
// A TurnView holds only a pointer to the colour, so the fallback for a board without a turn
// controller needs storage that outlives the call.
const std::string kNoColour;

// The cell ghuti is listed on right now: its current cell when that cell lists it, otherwise none.
eng::Object* restingOn(const eng::Object& ghuti, eng::Object* cell) {
  auto* info = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  if (!info) return nullptr;
  bool listed = std::any_of(info->Ghutis.begin(), info->Ghutis.end(),
                            [&](const eng::ObjRef& r) { return r.is(&ghuti); });
  return listed ? cell : nullptr;
}

// A cell named "12" gives 12; no cell, or a name that does not start with a number, gives 0.
int number(const eng::Object* cell) {
  return cell ? std::atoi(cell->name().c_str()) : 0;
}
}  // namespace

MatchObserver::MatchObserver(eng::World& w, bool ludo, bool narrate, std::string prefix)
    : w_(w), ludo_(ludo), narrate_(narrate), prefix_(std::move(prefix)) {
  for (const std::string& color : MatchColors::All())
    for (eng::Object* g : w.tagged(color)) {
      auto* data = g->getComponent<HoldingDatas>();
      if (!data) continue;
      // The present state counts as already seen, so ghutis that are on the board or finished by
      // now are not narrated as news.
      ghutis_.push_back(
          Watched{g, data, color, restingOn(*g, data->CurrentCell.get()), data->InBoard, data->GotOver});
    }
  allowDice_ = Turn().allowDice;
  Resolve();
}

MatchObserver::TurnView MatchObserver::Turn() {
  // The board's turn controller is looked up again only once the one found has gone.
  if (ludo_) {
    const DiceAndTurn* t = ludoTurn_.get();
    if (!t) t = (ludoTurn_ = DiceAndTurn::turn()).get();
    return t ? TurnView{t->allowDice, t->DestValue, &t->IsTurnOf} : TurnView{false, 0, &kNoColour};
  }
  const DiceAndTurnSnake* t = snakeTurn_.get();
  if (!t) t = (snakeTurn_ = DiceAndTurnSnake::turn()).get();
  return t ? TurnView{t->allowDice, t->DestValue, &t->IsTurnOf} : TurnView{false, 0, &kNoColour};
}

void MatchObserver::Frame() {
  SeeRoll();
  // What the ghutis do is only ever narrated.
  if (!narrate_) return;
  // Has to come before the loop, which uses the plain pointers: the last step may have destroyed
  // what they point at.
  if (destroys_ != w_.destroyedCount()) Resolve();
  for (Watched& g : ghutis_) SeeGhuti(g);
}

void MatchObserver::Resolve() {
  for (Watched& g : ghutis_) {
    g.object = g.ghuti.get();
    g.holding = g.data.get();
    g.restCell = g.rest.get();
  }
  destroys_ = w_.destroyedCount();
}

void MatchObserver::SeeRoll() {
  TurnView t = Turn();
  // A roll clears allowDice until the turn check allows the dice again, at least a frame later.
  if (allowDice_ && !t.allowDice) {
    // On a negative index the roll is left out of the counts but still stored and narrated.
    int index = MatchColors::IndexOf(*t.color);
    if (index >= 0) ++rolls_[static_cast<size_t>(index)];
    lastRoll_ = t.roll;
    Say(*t.color + " rolls " + std::to_string(t.roll));
  }
  allowDice_ = t.allowDice;
}

void MatchObserver::SeeGhuti(Watched& g) {
  const HoldingDatas* data = g.holding;
  if (!g.object || !data) return;
  // Comes before the cell check because the message needs the old rest cell. Clearing that cell
  // makes the next listing read as an entry, not as a move from the place of capture.
  if (g.inBoard && !data->InBoard) SeeCapture(g);
  g.inBoard = data->InBoard;
  // A ghuti leaves a cell's list only together with a change of its current cell. Its cell is
  // looked at again only after its current cell or some cell's list has changed.
  if (!data->CurrentCell.sameAs(g.lookedAt) || g.lookedRevision != GhutiList::Revision()) {
    g.lookedAt = data->CurrentCell;
    g.lookedRevision = GhutiList::Revision();
    eng::Object* cell = data->CurrentCell.get();
    if (cell && cell != g.restCell) SeeListing(g, cell);
  }
  if (!g.over && data->GotOver) Say(g.object->name() + " finishes");
  g.over = data->GotOver;
}

void MatchObserver::SeeCapture(Watched& g) {
  Say(g.object->name() + " is captured on " + (g.restCell ? g.restCell->name() : std::string("?")) +
      " and goes back to its base");
  g.rest = {};
  g.restCell = nullptr;
  g.lookedAt = {};
}

void MatchObserver::SeeListing(Watched& g, eng::Object* cell) {
  // The current cell may change before that cell lists the ghuti. Nothing is stored then, and the
  // list revision changing later makes SeeGhuti look again.
  eng::Object* now = restingOn(*g.object, cell);
  if (!now) return;
  SeeArrival(g, g.restCell, now);
  g.rest = now;
  g.restCell = now;
}

void MatchObserver::SeeArrival(Watched& g, eng::Object* from, eng::Object* to) {
  const std::string& name = g.object->name();
  if (!from) {
    Say(name + " enters the board on " + to->name());
    return;
  }
  if (ludo_ || !Jumping(*g.object)) {
    Say(name + " moves " + from->name() + " -> " + to->name());
    return;
  }
  // From cell "4" with a roll of 3 the landing is 7. If cell "7" has a SnakeDest of type "up" and
  // the ghuti rests on "25", the line says it moves 4 -> 7 and climbs the ladder to 25; otherwise
  // it is worded as a snake.
  int landing = number(from) + lastRoll_;
  eng::Object* foot = w_.find(std::to_string(landing));
  auto* dest = foot ? foot->getComponent<SnakeDest>() : nullptr;
  bool ladder = dest && dest->typeOf == "up";
  Say(name + " moves " + from->name() + " -> " + std::to_string(landing) +
      (ladder ? " and climbs the ladder to " : " and slides down the snake to ") + to->name());
}

bool MatchObserver::Jumping(const eng::Object& g) const {
  const CutOff* cut = CutOff::cut().get();
  return cut && cut->allow && cut->Cutted.is(&g);
}

void MatchObserver::Say(const std::string& line) {
  if (!narrate_) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", w_.time());
  text_ << prefix_ << " t=" << time << " " << line << '\n';
}
