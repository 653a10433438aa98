#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimOptions.h"

namespace eng {
class InProcessServices;
}
class MoveLedger;

// One device of a simulated online match, run on its own thread in a world of its own: it opens
// online play on the menu, enters its name and avatar, searches for a room (the second device a
// moment after the first, so that it finds the first one's room), lets the lobby start the match,
// and then plays the board with an automatic tapper, checking the match's rules after every frame
// and noting its board in the match's ledger whenever a roll may be made again. It plays on until
// both devices have seen the match end, or until the game-time limit.
class OnlineDevice {
 public:
  // What one device saw of the match.
  struct Outcome {
    std::vector<std::string> places;  // the colours in finishing order, the unfinished ones last
    std::array<long, 4> rolls{};      // rolls seen on this board per colour
    std::string colour;               // the colour this device played
    double gameSeconds = 0;           // game time from the first frame to the end
    uint64_t frames = 0;
    bool stuck = false;
    std::string where;   // where it got stuck, or the rule it saw broken
    std::string broken;  // the first rule broken on this board
    std::string narration;
  };

  // Device number device (0 or 1) of match index with seed, online through services; over[d] is
  // set once device d has seen the match end.
  OnlineDevice(const SimOptions& options, uint64_t index, uint64_t seed, int device,
               std::unique_ptr<eng::InProcessServices> services, MoveLedger& ledger,
               std::array<std::atomic<bool>, 2>& over);
  ~OnlineDevice();

  // Plays the device's side of the match on the calling thread.
  Outcome Play();

 private:
  const SimOptions& options_;
  uint64_t index_;
  uint64_t seed_;
  int device_;
  std::unique_ptr<eng::InProcessServices> services_;
  MoveLedger& ledger_;
  std::array<std::atomic<bool>, 2>& over_;
};
