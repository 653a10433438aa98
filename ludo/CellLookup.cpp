#include "ludo/CellLookup.h"

#include <string>

#include "ludo/CellHoldingInfo.h"

const CellLookup::Entry* CellLookup::Lookup(eng::World& w, int n) {
  if (world_ != w.id() || renames_ != w.renameCount()) {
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
