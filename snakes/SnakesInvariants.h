#pragma once

#include <array>
#include <map>
#include <string>

#include "platform/ObjRef.h"

namespace eng {
class Object;
class World;
}  // namespace eng

// The rules every snakes-and-ladders match keeps at every frame, checked from outside the game: a
// ghuti at rest is listed exactly once, on its own cell, one of "1" to "100"; a ghuti that has not
// started waits on "1"; no ghuti rests on a snake's mouth or a ladder's foot once its move is over;
// a finished ghuti stays on "100"; the colour on turn is never a finished one while the match goes
// on. Call Inspect once per frame on the same checker for the whole match.
class SnakesInvariants {
 public:
  // Inspects the snakes board of w; a description of the first broken rule, or empty when all hold.
  std::string Inspect(eng::World& w);

 private:
  // Finds the 100 cells once per board.
  void FindCells(eng::World& w);
  // How often g is listed on the cells, and on which cell last.
  int Listings(const eng::Object& g, const eng::Object*& on) const;
  // True while g walks or jumps.
  static bool Moving(const eng::Object& g);
  // The occupancy rules for one ghuti at rest.
  std::string CheckPlace(const eng::Object& g) const;
  // The rule that the colour on turn still plays.
  static std::string CheckTurn();
  // The rule that a finished ghuti stays finished on the last cell.
  std::string CheckFinished(const eng::Object& g);

  std::array<eng::ObjRef, 100> cells_;
  std::map<std::string, bool> finished_;
};
