#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Object;

// A tag looked up once in one world's tag index (World::resolveTag), so that objects of that world
// can be given it again and again without looking it up or comparing its text.
struct ResolvedTag {
  std::string name;                    // the tag
  std::vector<Object*>* list = nullptr;  // the world's list of the objects carrying it
  uint64_t world = 0;                  // the world it was looked up in
};

}  // namespace eng
