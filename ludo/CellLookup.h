#pragma once

#include <cstdint>
#include <vector>

#include "platform/ObjRef.h"
#include "platform/World.h"

class CellHoldingInfo;

// Finds board cells by their number, as a find by name would, keeping a handle to each cell found
// and its occupancy: the next look-up of that number takes the handle while its cell exists and no
// object of the world has been renamed since.
class CellLookup {
  // One number's cell and its occupancy (which lives as long as the cell).
  struct Entry {
    eng::ObjRef cell;
    CellHoldingInfo* holding = nullptr;
  };

 public:
  // The object named n in decimal in w, or null.
  eng::Object* Find(eng::World& w, int n) {
    const Entry* e = At(w, n);
    return e ? e->cell.get() : nullptr;
  }
  // The occupancy of the object named n in decimal in w, or null.
  CellHoldingInfo* Holding(eng::World& w, int n) {
    const Entry* e = At(w, n);
    return e ? e->holding : nullptr;
  }
  // The number a cell is named by ("17" is 17), or 0 for none or a name that is not a number.
  static int NumberOf(const eng::Object* cell);
  // Calls fn with the occupancy of every cell numbered first to last that has one, in order. When
  // every number of the range names a cell, the occupancies are kept together and taken as they are
  // while nothing of the world has been destroyed or renamed.
  template <class Fn>
  void ForEachHolding(eng::World& w, int first, int last, Fn fn) {
    if (!RangeKept(w, first, last)) KeepRange(w, first, last);
    if (rangeWhole_) {
      for (CellHoldingInfo* holding : range_) fn(*holding);
      return;
    }
    for (int n = first; n <= last; ++n)
      if (CellHoldingInfo* holding = Holding(w, n)) fn(*holding);
  }

 private:
  // The entry of n: the kept one while its cell exists and nothing has been renamed, else found
  // again; null when there is no cell n.
  const Entry* At(eng::World& w, int n) {
    size_t at = static_cast<size_t>(n);
    bool kept =
        world_ == w.id() && renames_ == w.renameCount() && n >= 0 && at < cells_.size() && cells_[at].cell;
    return kept ? &cells_[at] : Lookup(w, n);
  }
  // Finds the cell of n by name and keeps it; null when there is none.
  const Entry* Lookup(eng::World& w, int n);
  // True when the kept range is first to last and still holds in w.
  bool RangeKept(const eng::World& w, int first, int last) const {
    return rangeWorld_ == w.id() && rangeRenames_ == w.renameCount() && rangeDestroys_ == w.destroyedCount() &&
           rangeFirst_ == first && rangeLast_ == last;
  }
  // Keeps the occupancies of the cells first to last of w.
  void KeepRange(eng::World& w, int first, int last);

  std::vector<Entry> cells_;  // by number; none until found
  uint64_t world_ = 0;
  uint64_t renames_ = 0;  // the world's rename count when the handles were taken
  Entry none_;            // the entry of a number that has no place in cells_
  std::vector<CellHoldingInfo*> range_;  // the occupancies of the kept range, in order
  bool rangeWhole_ = false;              // every number of the kept range names a cell with one
  int rangeFirst_ = 0;
  int rangeLast_ = -1;
  uint64_t rangeWorld_ = 0;
  uint64_t rangeRenames_ = 0;
  uint64_t rangeDestroys_ = 0;
};
