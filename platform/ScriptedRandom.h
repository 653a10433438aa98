#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "platform/RandomSource.h"
#include "platform/SeededRandom.h"

namespace eng {

// A random source for tests: values queued per range are handed out in order to draws over exactly
// that range (say [1, 7) for the dice); every other draw, and a draw whose queue is empty, comes
// from a seeded fallback.
class ScriptedRandom : public RandomSource {
 public:
  // A scripted source whose unscripted draws come from seed.
  explicit ScriptedRandom(uint64_t seed = 1) : fallback_(seed) {}
  // Queues values for draws over [low, high).
  void script(int low, int high, const std::vector<int>& values);
  // Queues dice faces (draws over [1, 7)).
  void dice(const std::vector<int>& faces) { script(1, 7, faces); }
  // Values still queued for [low, high).
  size_t queued(int low, int high) const;
  int range(int low, int high) override;

 private:
  std::map<std::pair<int, int>, std::deque<int>> queues_;
  SeededRandom fallback_;
};

}  // namespace eng
