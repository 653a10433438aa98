#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eng {
class World;
}

namespace frontend {

// Watches a board for the moments a phone marks with a short vibration: a capture on the Ludo board
// (a ghuti that stood on the board is back in its base) and the result panel coming up when a match
// ends. It only reads what the board shows, so it works whether the sound is on or off.
class FeelCues {
 public:
  enum class Cue { None, Capture, Win };

  // What w shows now that it did not show at the last look: a win before a capture.
  Cue look(const eng::World& w);

 private:
  std::string scene_;
  std::unordered_map<uint64_t, bool> onBoard_;  // by ghuti: whether it stood on the board
  bool results_ = false;
};

}  // namespace frontend
