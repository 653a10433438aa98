#pragma once

#include <cstdint>
#include <vector>

#include "platform/ObjRef.h"

class CellHoldingInfo;

namespace eng {
class Object;
class World;
}  // namespace eng

// Finds board cells by their number, as a find by name would, keeping a handle to each cell found
// and its occupancy: the next look-up of that number takes the handle while its cell exists and no
// object of the world has been renamed since.
class CellLookup {
 public:
  // The object named n in decimal in w, or null.
  eng::Object* Find(eng::World& w, int n);
  // The occupancy of the object named n in decimal in w, or null.
  CellHoldingInfo* Holding(eng::World& w, int n);

 private:
  // One number's cell and its occupancy (which lives as long as the cell).
  struct Entry {
    eng::ObjRef cell;
    CellHoldingInfo* holding = nullptr;
  };
  // The entry of n with a cell that still exists, found again when needed; null when there is none.
  const Entry* Lookup(eng::World& w, int n);

  std::vector<Entry> cells_;  // by number; none until found
  uint64_t world_ = 0;
  uint64_t renames_ = 0;  // the world's rename count when the handles were taken
};
