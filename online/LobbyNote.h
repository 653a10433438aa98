#pragma once

#include <string>

namespace eng {
struct RoomState;
}

// The note under the lobby rows of a room for more than two players: two seats that hold one colour
// (the start is refused until one of them picks another), how many seats are still empty, or whom
// the players wait for to start the match.
class LobbyNote {
 public:
  // The note for the local player of room whose game is type; admin: he made the room; search: it
  // was found by random play. Empty when there is nothing to say.
  static std::string For(const eng::RoomState& room, const std::string& type, bool admin, bool search);
};
