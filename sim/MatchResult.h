#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The outcome of one simulated match: the colours in finishing order (the one left unfinished
// last), the rolls each colour made (colour-index order), the game time and frames it took, the
// narration when asked for, and what went wrong when it did (a stuck match or a broken rule).
struct MatchResult {
  uint64_t index = 0;
  uint64_t seed = 0;
  std::vector<std::string> places;
  std::array<long, 4> rolls{};
  double gameSeconds = 0;
  uint64_t frames = 0;
  bool stuck = false;
  std::string broken;
  std::string narration;
  uint64_t movesCompared = 0;  // online: the moves at which both devices' boards were compared
  bool resumed = false;        // online: a device's connection was cut mid-match and came back
  bool departed = false;       // online: a device left mid-match for good and the other finished

  // True when the match ended by the rules with every rule kept.
  bool ok() const { return !stuck && broken.empty(); }
};
