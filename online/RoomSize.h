#pragma once

#include <string>

namespace eng {
struct RoomState;
}

// How many players an online room is for: its creator picks 2, 3 or 4 for a named room, random play
// looks for 2 or 4. The room's player limit carries the size (and its "Size" property, so that every
// device reads the same), and a match starts only once every seat is taken, by a player or, in a
// named room, by the computer.
class RoomSize {
 public:
  // The fewest and the most players of a room.
  static constexpr int kFewest = 2;
  static constexpr int kMost = 4;
  // The room property and the player property (what random play looks for) that hold the size.
  static constexpr const char* kKey = "Size";

  // True for a size a room may be made for.
  static bool Valid(int seats) { return seats >= kFewest && seats <= kMost; }
  // The size of room: its player limit.
  static int Of(const eng::RoomState& room);
  // Why a room of size seats, seated of them taken, may not start yet, or empty when it may.
  static std::string StartRefusal(int size, int seated);
  // The label of a size on the menu's controls ("2 PLAYERS").
  static std::string Label(int seats);
};
