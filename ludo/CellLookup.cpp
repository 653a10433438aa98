/*
 * Does the slow part of a cell look-up: Lookup finds the object by its decimal name and stores it
 * under its number for later calls.
 */
#include "ludo/CellLookup.h"

#include <charconv>
#include <string>

#include "ludo/CellHoldingInfo.h"

int CellLookup::NumberOf(const eng::Object* cell) {
  if (!cell) return 0;
  const std::string& name = cell->name();
  int n = 0;
  // Reads leading digits only, so "17a" gives 17; without any, n stays 0.
  std::from_chars(name.data(), name.data() + name.size(), n);
  return n;
}

const CellLookup::Entry* CellLookup::Lookup(eng::World& w, int n) {
  if (world_ != w.id() || renames_ != w.renameCount()) {
    // After a rename or in another world, a kept handle could stand for the wrong number, so all
    // are dropped.
    cells_.clear();
    world_ = w.id();
    renames_ = w.renameCount();
  }
  eng::Object* cell = w.find(std::to_string(n));
  if (!cell) return nullptr;
  Entry found{cell, cell->getComponent<CellHoldingInfo>()};
  if (n < 0) {
    none_ = found;
    return &none_;
  }
  size_t at = static_cast<size_t>(n);
  if (at >= cells_.size()) cells_.resize(at + 1);
  cells_[at] = found;
  return &cells_[at];
}
