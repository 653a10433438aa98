#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ObjRef.h"

namespace eng {
class RoomService;
class World;
struct RoomPlayer;
struct RoomState;
}  // namespace eng

// What the lobby pass looks at once a second through the match, read where the room keeps it: whether
// the room's players are still those the pass kept (so it takes no new copy of them), and whether a
// player of the match has left it (out of the room, or taken out by the turn clock). On a board it
// also tells whether the pass can be left out because nothing it reads has changed since the last.
class LobbyWatch {
 public:
  // What a lobby pass on a board reads, beyond the board's turn order and its rows of players.
  struct Pass {
    uint64_t roomChanges = 0;  // the room service's change count (0: not counted)
    uint64_t playersChanges = 0;  // the match's players as taken at its start
    const eng::RoomState* room = nullptr;
    const std::string* scene = nullptr;
    bool autoSearch = false;
    bool admin = false;
    size_t blocked = 0;  // the board's blocked colours: the turn clock blocks a player it takes out
  };
  // True when a lobby pass in w with now would do what the last one did and change nothing: the
  // room service counts its changes and none came, the scene is a board and the same and not being
  // rebuilt, nobody of the match had left at the last pass, the turn order is still as that pass
  // left it and its rows of players are all still there.
  static bool Unchanged(eng::World& w, const Pass& now, const std::vector<std::string>& turnOrder,
                        const std::vector<eng::ObjRef>& rows);
  // Keeps what the pass that has just run in w read and left (nobodyLeft when no player of the
  // match had left; rows: how many rows of players it showed).
  static void Ran(eng::World& w, const Pass& now, bool nobodyLeft, const std::vector<std::string>& turnOrder,
                  size_t rows);
  // Makes the next lobby pass in w run whatever it reads (a player was taken out meanwhile).
  static void Forget(eng::World& w);
  // True when some player of players, who play the game type, has left room.
  static bool AnyLeft(eng::World& w, const eng::RoomState& room, const std::vector<eng::RoomPlayer>& players,
                      const std::string& type);
  // True when now holds the same players as kept, in the same order, with the same names, sides
  // and properties.
  static bool SamePlayers(const std::vector<eng::RoomPlayer>& kept, const std::vector<eng::RoomPlayer>& now);
  // True when player, who plays the game type, is no longer in room (and a board being rebuilt has
  // reached his departure) or the turn clock took him out.
  static bool Left(eng::World& w, const eng::RoomState& room, const eng::RoomPlayer& player,
                   const std::string& type);
};
