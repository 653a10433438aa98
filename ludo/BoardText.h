#pragma once

#include <string>

namespace eng {
class World;
}

// The board of a match in words and in one word: how two devices of an online match, or a device
// and a browser page, tell each other that they ended on the same board.
class BoardText {
 public:
  // One ghuti as "name@cell" ("base" when it stands on no cell), then "+board" when it is on the
  // board, "+home" in its home column and "+over" once finished.
  static std::string Ghuti(const std::string& name, const std::string& cell, bool inBoard, bool aboutToRipe,
                           bool gotOver);
  // Every ghuti of the board loaded in w, colour by colour in scene order, one space between two.
  static std::string Of(const eng::World& w);
  // The FNV-1a hash (64 bits) of text as 16 lower-case hex digits.
  static std::string Digest(const std::string& text);
};
