#pragma once

#include <vector>

#include "platform/ObjRef.h"

namespace eng {
class Object;
class World;
}  // namespace eng

// Finds board cells by their number, as a find by name would, keeping a handle to each cell found:
// the next look-up of that number checks the handle and its name instead of searching again.
class CellLookup {
 public:
  // The object named n in decimal in w, or null.
  eng::Object* Find(eng::World& w, int n);

 private:
  std::vector<eng::ObjRef> cells_;  // by number; none until found
};
