/*
 * Takes a room's size from its player limit and words the start refusal and size label.
 */
#include "online/RoomSize.h"

#include "platform/ServiceTypes.h"

int RoomSize::Of(const eng::RoomState& room) {
  return room.maxPlayers;
}

std::string RoomSize::StartRefusal(int size, int seated) {
  if (seated < kFewest) return "There must be atleast 2 players in a room";
  // Size 4 with 3 seated gives "1 more to come".
  if (seated < size)
    return "The room is for " + std::to_string(size) + " players: " + std::to_string(size - seated) +
           " more to come";
  return {};
}

std::string RoomSize::Label(int seats) {
  return std::to_string(seats) + " PLAYERS";
}
