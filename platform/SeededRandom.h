#pragma once

#include <cstdint>

#include "platform/RandomSource.h"

namespace eng {

// A seeded random source (xoshiro256**, unbiased ranges): the same seed gives the same draws on
// every machine.
class SeededRandom : public RandomSource {
 public:
  // A source started from seed.
  explicit SeededRandom(uint64_t seed);
  int range(int low, int high) override;
  // The next raw 64-bit value.
  uint64_t next();

 private:
  uint64_t s_[4];
};

}  // namespace eng
