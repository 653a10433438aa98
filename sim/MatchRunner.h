#pragma once

#include <cstdint>
#include <string>

#include "sim/MatchResult.h"
#include "sim/SimOptions.h"

// Plays one computer-only match on the running thread, in a world of its own: sets the match
// configuration as the menu leaves it for a match in which the computer plays every colour, loads
// the real board scene, runs frames until the result panel is up, and checks the match's rules
// after every frame.
class MatchRunner {
 public:
  // The seed of match index in a run started from seed; independent of how the matches are shared
  // out between threads.
  static uint64_t MatchSeed(uint64_t seed, uint64_t index);
  // Plays match index of the run described by options.
  static MatchResult Play(const SimOptions& options, uint64_t index);

 private:
  // Fills the match-wide configuration of the world just made for the game and colours of options.
  static void Configure(const SimOptions& options);
  // The colours in finishing order once the match is over, the unfinished ones last.
  static std::vector<std::string> Places(const SimOptions& options);
};
