/*
 * Expands one seed into four state words and reduces raw draws to a range by remainder, redrawing
 * those that would skew it.
 */
#include "platform/SeededRandom.h"

namespace eng {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

SeededRandom::SeededRandom(uint64_t seed) {
  for (auto& s : s_) s = splitmix(seed);
}

uint64_t SeededRandom::next() {
  uint64_t result = rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int SeededRandom::range(int low, int high) {
  if (high <= low) return low;
  // Widened first, since high - low can overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
  // The largest usable multiple of span: for span 6 the top four 64-bit values are redrawn,
  // leaving each remainder equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = next();
  while (v >= limit);
  return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(v % span));
}

}  // namespace eng
