/*
 * Plays one colour by tapping as a player would, with at most one successful tap per Frame(). It
 * keeps no record of the turn: the game's state is read afresh each time, and when that state is
 * not ready for a tap the call simply returns. In Ludo it rolls, then picks at random among the
 * pieces Choosable() allows; in Snakes it only rolls.
 */
#include "sim/AutoTapper.h"

#include <utility>

#include "ludo/CellLookup.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

AutoTapper::AutoTapper(eng::World& w, bool ludo, std::string colour, uint64_t seed)
    : w_(w), ludo_(ludo), colour_(std::move(colour)), random_(seed) {}

void AutoTapper::Frame() {
  if (ludo_)
    PlayLudo();
  else
    PlaySnakes();
}

void AutoTapper::PlayLudo() {
  DiceAndTurn* t = DiceAndTurn::turn().get();
  if (!t || t->IsTurnOf != colour_) return;
  if (t->allowDice) {
    eng::Object* dice = t->Dice.get();
    if (dice && w_.input().tap(*dice)) ++rolls_;
    return;
  }
  if (!t->AllowedSelection || t->AllowMove || t->DestValue == 0) return;
  std::vector<eng::Object*> choosable = Choosable();
  // A ghuti hidden on a crowded cell cannot be tapped; another of the same choice is.
  while (!choosable.empty()) {
    // pick is used as an index, so it must stay below the size.
    size_t pick = static_cast<size_t>(random_.range(0, static_cast<int>(choosable.size())));
    if (w_.input().tap(*choosable[pick])) {
      ++choices_;
      return;
    }
    // Each failed tap shortens the list, so the loop ends even if no piece can be tapped.
    choosable.erase(choosable.begin() + static_cast<std::ptrdiff_t>(pick));
  }
}

void AutoTapper::PlaySnakes() {
  DiceAndTurnSnake* t = DiceAndTurnSnake::turn().get();
  if (!t || t->IsTurnOf != colour_ || !t->allowDice) return;
  eng::Object* dice = t->Dice.get();
  if (dice && w_.input().tap(*dice)) ++rolls_;
}

// The turn object must exist; PlayLudo() checks that first.
std::vector<eng::Object*> AutoTapper::Choosable() const {
  const DiceAndTurn& t = *DiceAndTurn::turn().get();
  std::vector<eng::Object*> out;
  for (eng::Object* g : w_.tagged(t.IsTurnOf)) {
    const HoldingDatas* h = g->getComponent<HoldingDatas>();
    if (!h || h->GotOver) continue;
    // A piece outside the board can be chosen only with a 6.
    if (!h->InBoard && t.DestValue != 6) continue;
    // With max 57 and the piece on cell 54, a 3 fits and a 4 is too many.
    if (h->InBoard && h->AboutToRipe && h->max - CellLookup::NumberOf(h->CurrentCell.get()) < t.DestValue)
      continue;
    out.push_back(g);
  }
  return out;
}
