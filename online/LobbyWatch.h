#pragma once

#include <string>
#include <vector>

namespace eng {
class World;
struct RoomPlayer;
struct RoomState;
}  // namespace eng

// What the lobby pass looks at once a second through the match, read where the room keeps it: whether
// the room's players are still those the pass kept (so it takes no new copy of them), and whether a
// player of the match has left it (out of the room, or taken out by the turn clock).
class LobbyWatch {
 public:
  // True when now holds the same players as kept, in the same order, with the same names, sides
  // and properties.
  static bool SamePlayers(const std::vector<eng::RoomPlayer>& kept, const std::vector<eng::RoomPlayer>& now);
  // True when player, who plays the game type, is no longer in room (and a board being rebuilt has
  // reached his departure) or the turn clock took him out.
  static bool Left(eng::World& w, const eng::RoomState& room, const eng::RoomPlayer& player,
                   const std::string& type);
};
