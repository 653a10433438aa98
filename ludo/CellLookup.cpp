/*
 * Fills the two caches behind finding board cells by number, a table of handles and one
 * consecutive range of occupancies, both stamped with the world's counters so that stale entries
 * are noticed.
 */
#include "ludo/CellLookup.h"

#include <charconv>
#include <string>

#include "ludo/CellHoldingInfo.h"

int CellLookup::NumberOf(const eng::Object* cell) {
  if (!cell) return 0;
  const std::string& name = cell->name();
  int n = 0;
  // A name with no leading number, or one too large for int, leaves n at 0, while "17b" still
  // gives 17.
  std::from_chars(name.data(), name.data() + name.size(), n);
  return n;
}

const CellLookup::Entry* CellLookup::Lookup(eng::World& w, int n) {
  if (world_ != w.id() || renames_ != w.renameCount()) {
    cells_.clear();
    world_ = w.id();
    renames_ = w.renameCount();
  }
  eng::Object* cell = w.find(std::to_string(n));
  if (!cell) return nullptr;
  Entry found{cell, cell->getComponent<CellHoldingInfo>()};
  // A negative number cannot index cells_, so its entry sits in none_ until the next such look-up.
  if (n < 0) {
    none_ = found;
    return &none_;
  }
  size_t at = static_cast<size_t>(n);
  if (at >= cells_.size()) cells_.resize(at + 1);
  cells_[at] = found;
  return &cells_[at];
}

void CellLookup::KeepRange(eng::World& w, int first, int last) {
  range_.clear();
  for (int n = first; n <= last; ++n)
    if (CellHoldingInfo* holding = Holding(w, n)) range_.push_back(holding);
  rangeWhole_ = static_cast<int>(range_.size()) == last - first + 1;
  rangeFirst_ = first;
  rangeLast_ = last;
  rangeWorld_ = w.id();
  rangeRenames_ = w.renameCount();
  rangeDestroys_ = w.destroyedCount();
}
