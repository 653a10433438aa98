#include "ludo/CellLookup.h"

#include <string>

#include "platform/World.h"

eng::Object* CellLookup::Find(eng::World& w, int n) {
  if (world_ != w.id() || renames_ != w.renameCount()) {
    cells_.clear();
    world_ = w.id();
    renames_ = w.renameCount();
  }
  if (n < 0) return w.find(std::to_string(n));
  size_t at = static_cast<size_t>(n);
  if (at < cells_.size())
    if (eng::Object* cell = cells_[at].get()) return cell;
  eng::Object* cell = w.find(std::to_string(n));
  if (cell) {
    if (at >= cells_.size()) cells_.resize(at + 1);
    cells_[at] = cell;
  }
  return cell;
}
