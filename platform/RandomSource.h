#pragma once

namespace eng {

// The one source of random numbers: uniform integers over a half-open range. The game's "1 to 6"
// is range(1, 7).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [low, high); low when the range is empty.
  virtual int range(int low, int high) = 0;
};

}  // namespace eng
