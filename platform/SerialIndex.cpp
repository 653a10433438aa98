/*
 * Builds a table spanning the lowest to the highest listed serial, so its size follows that
 * spread, not the object count.
 */
#include "platform/SerialIndex.h"

#include <algorithm>

#include "platform/Object.h"

namespace eng {

void SerialIndex::Build(const std::vector<const Object*>& objects) {
  places_.clear();
  first_ = 0;
  if (objects.empty()) return;
  auto [low, high] =
      std::minmax_element(objects.begin(), objects.end(),
                          [](const Object* a, const Object* b) { return a->serial() < b->serial(); });
  first_ = (*low)->serial();
  // Serials 5, 9, 6 give first_ 5 and places 0, 2, -1, -1, 1.
  places_.assign(static_cast<size_t>((*high)->serial() - first_ + 1), -1);
  for (size_t i = 0; i < objects.size(); ++i)
    places_[static_cast<size_t>(objects[i]->serial() - first_)] = static_cast<int>(i);
}

int SerialIndex::PlaceOf(const Object& obj) const {
  // A serial below first_ wraps to a huge unsigned value and fails the same bounds test.
  uint64_t k = obj.serial() - first_;
  return k < places_.size() ? places_[static_cast<size_t>(k)] : -1;
}

}  // namespace eng
