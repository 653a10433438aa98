#include "sim/BoardSnapshot.h"

#include "ludo/BoardText.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {
// The face is the sprite name of the dice's first child; a null dice, child or image gives an
// empty string.
std::string faceOf(const eng::ObjRef& dice) {
  const eng::Object* d = dice.get();
  const eng::Object* face = d ? d->child(0) : nullptr;
  return face && face->image ? face->image->sprite.name : std::string();
}

std::string describe(const BoardSnapshot::Ghuti& g) {
  return BoardText::Ghuti(g.name, g.cell, g.inBoard, g.aboutToRipe, g.gotOver);
}
}  // namespace

BoardSnapshot BoardSnapshot::Take(eng::World& w, bool ludo) {
  BoardSnapshot s;
  if (ludo) {
    if (const DiceAndTurn* t = DiceAndTurn::turn().get()) {
      s.turn = t->IsTurnOf;
      s.face = faceOf(t->Dice);
    }
  } else if (const DiceAndTurnSnake* t = DiceAndTurnSnake::turn().get()) {
    s.turn = t->IsTurnOf;
    s.face = faceOf(t->Dice);
  }
  // Taken at every move of every device: the list is made once (at most four ghutis a colour).
  s.ghutis.reserve(4 * MatchColors::All().size());
  for (const std::string& color : MatchColors::All())
    for (eng::Object* g : w.tagged(color)) {
      const HoldingDatas* h = g->getComponent<HoldingDatas>();
      if (!h) continue;
      const eng::Object* cell = h->CurrentCell.get();
      s.ghutis.push_back(
          Ghuti{g->name(), cell ? cell->name() : std::string(), h->InBoard, h->AboutToRipe, h->GotOver});
    }
  return s;
}

std::string BoardSnapshot::Difference(const BoardSnapshot& a, const BoardSnapshot& b) {
  if (a.turn != b.turn) return "turn " + a.turn + " / " + b.turn;
  if (a.face != b.face) return "dice " + a.face + " / " + b.face;
  // The sizes must match before the loop, which indexes b by the length of a.
  if (a.ghutis.size() != b.ghutis.size())
    return "ghutis " + std::to_string(a.ghutis.size()) + " / " + std::to_string(b.ghutis.size());
  for (size_t i = 0; i < a.ghutis.size(); ++i)
    if (!(a.ghutis[i] == b.ghutis[i])) return describe(a.ghutis[i]) + " / " + describe(b.ghutis[i]);
  return {};
}

std::string BoardSnapshot::Describe() const {
  return "turn " + turn + ", dice " + face + ": " + GhutisText();
}

std::string BoardSnapshot::GhutisText() const {
  std::string s;
  for (const Ghuti& g : ghutis) s += (s.empty() ? "" : " ") + describe(g);
  return s;
}

std::string BoardSnapshot::Digest() const {
  return BoardText::Digest(GhutisText());
}
