#include "ludo/CellLookup.h"

#include <charconv>
#include <string>
#include <string_view>

#include "platform/World.h"

eng::Object* CellLookup::Find(eng::World& w, int n) {
  char digits[12];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  std::string_view name(digits, static_cast<size_t>(end - digits));
  if (n >= 0 && static_cast<size_t>(n) < cells_.size())
    if (eng::Object* cell = cells_[static_cast<size_t>(n)].get(); cell && cell->name() == name) return cell;
  eng::Object* cell = w.find(std::string(name));
  if (n >= 0 && cell) {
    if (static_cast<size_t>(n) >= cells_.size()) cells_.resize(static_cast<size_t>(n) + 1);
    cells_[static_cast<size_t>(n)] = cell;
  }
  return cell;
}
