#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class Object;

// The places of a fixed list of objects, found from an object by its serial number: the serials of
// the listed objects index a table, so a look-up needs no hashing. Serials are never reused, so an
// object that is not in the list never takes a listed object's place.
class SerialIndex {
 public:
  // Indexes objects: the place of objects[i] is i.
  void Build(const std::vector<const Object*>& objects);
  // The place of obj in the list, or -1 when it is not listed.
  int PlaceOf(const Object& obj) const;

 private:
  std::vector<int> places_;  // by serial less first_; -1 for none
  uint64_t first_ = 0;
};

}  // namespace eng
