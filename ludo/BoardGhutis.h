#pragma once

#include <vector>

class HoldingDatas;

namespace eng {
class Object;
class World;
}  // namespace eng

// The ghutis of the board loaded in a world, as the rule checkers watch them: every object tagged
// with a colour that carries a ghuti's state, in colour order.
class BoardGhutis {
 public:
  // One ghuti with its state and its colour index.
  struct Found {
    eng::Object* ghuti;
    HoldingDatas* data;
    int colour;
  };
  // The ghutis of the board loaded in w.
  static std::vector<Found> Find(const eng::World& w);
};
