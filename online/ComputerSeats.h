#pragma once

#include <string>
#include <vector>

namespace eng {
struct RoomState;
class RoomService;
class World;
}  // namespace eng

// The computer players of a named online room. Before the start the room's creator turns empty
// seats into computer seats, each with a colour nobody holds; the room's "Computers" property lists
// their colours, so every device shows them and takes them into its turn order after the players.
// During the match they are played by one device, the host: the player of the room with the lowest
// actor number, who is the creator while he stays. The host's computer player rolls and chooses for
// them, and their rolls and choices travel as his turn records, so every board replays them. When
// the host leaves, the next player in the room becomes the host and takes the seats over at once,
// even in the middle of a computer's turn: every board has replayed the same records, so the new
// host finds the turn where the old one left it.
class ComputerSeats {
 public:
  // The room property listing the computer seats' colours, comma-separated in seat order.
  static constexpr const char* kKey = "Computers";
  // The name a computer seat shows on the lobby row, the board's panel and the results.
  static constexpr const char* kName = "Computer";

  // The colours of room's computer seats, in seat order.
  static std::vector<std::string> Of(const eng::RoomState& room);
  // The property text that lists colours.
  static std::string Text(const std::vector<std::string>& colours);
  // The first colour of "Red", "Blue", "Yellow", "Green" that neither a player of room nor a computer
  // seat holds, or empty.
  static std::string FreeColour(const eng::RoomState& room);
  // The actor of the room's player who plays the computer seats, or 0 in an empty room.
  static int Host(const eng::RoomState& room);
  // The creator's control: turns an empty seat into a computer seat (nothing when the room is full).
  static void Add(eng::RoomService& rooms);
  // The creator's control: gives the last computer seat back to a player.
  static void RemoveLast(eng::RoomService& rooms);
  // Gives computer seats back, the last first, while the players and the computers together are more
  // than the room holds (a player came in after the seats were taken); true when it changed any.
  static bool MakeRoom(eng::RoomService& rooms);

  // The computer seats of the match under way in the running world, as it started.
  static std::vector<std::string>& InMatch();
  // Takes the room's computer seats into the match as it starts.
  static void MatchStarts(const eng::RoomState& room);
  // True when the running world's device plays colour for the computer now.
  static bool PlayedHere(const std::string& colour);
  // True when colour is a computer seat of the match and actor is the host who plays it in room.
  static bool PlayedBy(const eng::RoomState& room, int actor, const std::string& colour);
  // When this device has become the host, hands the computer seats to its computer player and lets
  // it go on with a computer's turn under way; true when it took them over just now.
  static bool TakeOver(eng::World& w);
};
