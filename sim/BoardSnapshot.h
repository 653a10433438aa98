#pragma once

#include <string>
#include <vector>

namespace eng {
class World;
}

// What two devices of an online match must agree on at every move: the colour on turn, the face the
// dice shows, and every ghuti's cell and state. Taken from a board from outside, as a spectator
// would read it.
struct BoardSnapshot {
  // One ghuti as the board holds it.
  struct Ghuti {
    std::string name;
    std::string cell;  // the name of its current cell; empty in its base
    bool inBoard = false;
    bool aboutToRipe = false;
    bool gotOver = false;
    friend bool operator==(const Ghuti&, const Ghuti&) = default;
  };

  std::string turn;           // the colour on turn
  std::string face;           // the picture the dice shows
  std::vector<Ghuti> ghutis;  // in colour order, then in the order the scene made them

  friend bool operator==(const BoardSnapshot&, const BoardSnapshot&) = default;

  // The board loaded in w (ludo: the Ludo board, else the snakes board).
  static BoardSnapshot Take(eng::World& w, bool ludo);
  // One line naming what differs between a and b, or empty when they agree.
  static std::string Difference(const BoardSnapshot& a, const BoardSnapshot& b);
  // The snapshot as one line.
  std::string Describe() const;
  // Every ghuti as "name@cell" (cell "base" in its base) followed by "+board" when it is on the
  // board, "+home" in its home column and "+over" once finished, one after the other with a space
  // between: what two devices must agree on at the end of a match, where the turn and the dice no
  // longer matter.
  std::string GhutisText() const;
  // The FNV-1a hash (64 bits) of GhutisText() as 16 lower-case hex digits: the end board in a word.
  std::string Digest() const;
};
