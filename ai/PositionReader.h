#pragma once

#include <array>

#include "ai/LudoPosition.h"
#include "ludo/CellLookup.h"
#include "platform/ObjRef.h"

namespace eng {
class World;
}

// Reads the Ludo board of a world into a position for the Hard computer player: every ghuti's
// colour, cell and state, the colours still in play, the start cells, the safe cells and the sixes in
// a row, and keeps which scene ghuti stands for which ghuti of the position.
class PositionReader {
 public:
  // Reads the board loaded in w; false when it has no Ludo turn controller.
  bool Read(eng::World& w);
  // The position last read.
  const LudoPosition& position() const { return pos_; }
  // The scene ghuti that is ghuti k of colour in the position last read, or null.
  eng::Object* Ghuti(int color, int k) const;

 private:
  LudoPosition pos_;
  std::array<std::array<eng::ObjRef, LudoPosition::kGhutis>, LudoPosition::kColors> ghutis_;
  CellLookup cells_;
};
