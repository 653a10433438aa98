#include "ludo/CellLookup.h"

#include <string>

#include "ludo/CellHoldingInfo.h"
#include "platform/World.h"

eng::Object* CellLookup::Find(eng::World& w, int n) {
  if (n < 0) return w.find(std::to_string(n));
  const Entry* e = Lookup(w, n);
  return e ? e->cell.get() : nullptr;
}

CellHoldingInfo* CellLookup::Holding(eng::World& w, int n) {
  if (n < 0) {
    eng::Object* cell = w.find(std::to_string(n));
    return cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  }
  const Entry* e = Lookup(w, n);
  return e ? e->holding : nullptr;
}

const CellLookup::Entry* CellLookup::Lookup(eng::World& w, int n) {
  if (world_ != w.id() || renames_ != w.renameCount()) {
    cells_.clear();
    world_ = w.id();
    renames_ = w.renameCount();
  }
  size_t at = static_cast<size_t>(n);
  if (at < cells_.size() && cells_[at].cell) return &cells_[at];
  eng::Object* cell = w.find(std::to_string(n));
  if (!cell) return nullptr;
  if (at >= cells_.size()) cells_.resize(at + 1);
  cells_[at] = {cell, cell->getComponent<CellHoldingInfo>()};
  return &cells_[at];
}
