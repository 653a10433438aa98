/*
 * Settles what follows a move that ends on a shared Ludo cell, a snake or a ladder. CutItOff and
 * SnakeMouthOrLadder either run the turn check at once or first change the cell data, set allow
 * and wake the component. Update then only glides the ghuti toward a place the data already names.
 * A delayed stopAllow runs the turn check and clears allow, after which Update goes back to sleep.
 */
#include "ludo/CutOff.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"
#include "snakes/SnakeDest.h"

eng::CompRef<CutOff>& CutOff::cut() {
  return MatchContext::Current().cut;
}

namespace {
constexpr double kCaptureSeconds = 2.0;
constexpr double kJumpSeconds = 1.0;
constexpr float kJumpSpeed = 10;

void playSfx(const std::string& name) {
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->playSfx(name);
}

bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

GhutiList* ghutisOn(eng::Object* cell) {
  CellHoldingInfo* info = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  return info ? &info->Ghutis : nullptr;
}

void removeFrom(eng::Object* cell, eng::Object& g) {
  if (auto* on = ghutisOn(cell)) on->remove(g);
}

bool onLudoBoard() {
  return SceneManagementGame::GameType() == MatchColors::Ludo;
}

// The Ludo turn check: the colour on turn, if it still plays, rolls again or hands the turn on.
void ludoTurnCheck() {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  if (turn && contains(DiceAndTurn::colors(), turn->IsTurnOf)) turn->ChangeTurn(false, false, false);
}

// The snakes turn check: the turn passes after every move.
void snakeTurnCheck() {
  DiceAndTurnSnake* turn = DiceAndTurnSnake::turn().get();
  if (turn && contains(DiceAndTurnSnake::colors(), turn->IsTurnOf)) turn->ChangeTurn(false, false, false);
}
}  // namespace

void CutOff::Awake() {
  cut() = this;
}

void CutOff::Update() {
  // Nothing glides until a capture or a jump sets allow, which wakes the controller.
  if (!allow) return sleep();
  eng::Object* g = Cutted.get();
  if (!g) return;
  eng::Object* target = nullptr;
  if (onLudoBoard()) {
    target = BaseSpotOf(*g);
  } else {
    // Overwritten on every gliding frame here, so a lerpSpeed set from outside has no effect on
    // the snakes board.
    lerpSpeed = kJumpSpeed;
    HoldingDatas* h = g->getComponent<HoldingDatas>();
    target = h ? h->CurrentCell.get() : nullptr;
  }
  if (target)
    g->setWorldPosition(
        eng::approach(g->worldPosition(), target->worldPosition(), lerpSpeed * world().deltaTime()));
}

eng::Object* CutOff::BaseSpotOf(const eng::Object& g) {
  // The name list's first object changes only when the world destroys or renames something.
  eng::World& w = world();
  if (!baseSpotFor_.is(&g) || baseSpotDestroys_ != w.destroyedCount() || baseSpotRenames_ != w.renameCount()) {
    baseSpotFor_ = const_cast<eng::Object*>(&g);
    baseSpot_ = w.find(g.name() + "pos");
    baseSpotDestroys_ = w.destroyedCount();
    baseSpotRenames_ = w.renameCount();
  }
  return baseSpot_.get();
}

void CutOff::CutItOff(eng::Object& obj) {
  HoldingDatas* h = obj.getComponent<HoldingDatas>();
  eng::Object* cell = h ? h->CurrentCell.get() : nullptr;
  GhutiList* on = ghutisOn(cell);
  // The ghuti that just landed is already on the list, so a size of 2 means exactly one other
  // stands here. With three or more, or on a cell tagged "Safe", nothing is captured and the turn
  // check runs at once.
  if (!on || on->size() != 2 || cell->compareTag("Safe")) return ludoTurnCheck();
  // Arrivals are appended, so the front is the one that stood here before obj.
  eng::Object* first = on->front().get();
  if (!first || first->tag() == obj.tag()) return ludoTurnCheck();
  Cutted = first;
  on->erase(on->begin());
  SentItBack();
}

void CutOff::SentItBack() {
  allow = true;
  wake();
  HoldingDatas* h = Cutted ? Cutted->getComponent<HoldingDatas>() : nullptr;
  if (h) {
    // Off the board again, the ghuti needs a 6 to re-enter, as GhutiSelected demands.
    h->InBoard = false;
    h->CurrentCell = {};
  }
  invoke(kCaptureSeconds, [this] { stopAllow(); });
  // Set well before the delayed turn check, where ChangeTurn reads it and lets the capturing
  // colour roll again.
  DiceAndTurn::cutted() = true;
  playSfx("Bite");
}

void CutOff::stopAllow() {
  if (onLudoBoard()) {
    int turnIndex = DiceAndTurn::turn() ? DiceAndTurn::turn()->val : 0;
    world().log().write("val ludo3 " + std::to_string(turnIndex));
    ludoTurnCheck();
  } else {
    snakeTurnCheck();
  }
  allow = false;
}

void CutOff::SnakeMouthOrLadder(eng::Object& cut) {
  HoldingDatas* h = cut.getComponent<HoldingDatas>();
  eng::Object* cell = h ? h->CurrentCell.get() : nullptr;
  SnakeDest* dest = cell ? cell->getComponent<SnakeDest>() : nullptr;
  if (!dest || !dest->Location) return snakeTurnCheck();
  Cutted = cut;
  playSfx(dest->typeOf == "up" ? "Loose" : "Bite");
  // The lists and CurrentCell switch to the destination before the glide starts, because Update
  // takes its target from CurrentCell. A destination without an occupancy list is still glided to.
  removeFrom(cell, cut);
  h->CurrentCell = dest->Location;
  if (auto* on = ghutisOn(dest->Location.get())) on->push_back(cut);
  allow = true;
  wake();
  invoke(kJumpSeconds, [this] { stopAllow(); });
}
