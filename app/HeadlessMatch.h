#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

namespace eng {
class World;
}

namespace app {

// One computer-only Ludo match played in the terminal when there is no display: the four colours are
// set up as the menu would for four computer seats, frames of 1/60 s of game time run as fast as
// they go, and what the game does is told as it happens, read from the game's own state: every roll
// with the moves it led to, captures, each colour's place and the final results.
class HeadlessMatch {
 public:
  // A match told to out, drawing from seed, giving up after maxSeconds of game time.
  HeadlessMatch(std::ostream& out, uint64_t seed, double maxSeconds = 4 * 3600);
  // Plays the match; 0 when it ended with its results, 1 when it did not end in time.
  int run();

 private:
  // Where each ghuti stands: a cell number, "base", or "home" once finished.
  using Places = std::map<std::string, std::string>;

  void observe(eng::World& w);
  void tellMoves(const Places& now);
  void tellRanks();
  void tellResults(eng::World& w);
  static Places placesOf(eng::World& w);
  static std::string placeSuffix(int place);

  std::ostream& out_;
  uint64_t seed_;
  double maxSeconds_;
  std::string record_;
  std::string rollLine_;
  Places places_;
  size_t ranked_ = 0;
  int rolls_ = 0;
};

}  // namespace app
