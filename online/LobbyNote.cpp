/*
 * Gathers the players of the given game and the computer seats into one list, then returns the
 * text of the first case that applies: a shared colour, empty seats, the wait for the maker.
 */
#include "online/LobbyNote.h"

#include <vector>

#include "match/MatchColors.h"
#include "online/ComputerSeats.h"
#include "online/RoomSize.h"
#include "platform/ServiceTypes.h"

namespace {
// A seat of the lobby: who sits in it and the colour he holds.
struct Seat {
  std::string name;
  std::string colour;
  bool local = false;
};
}  // namespace

std::string LobbyNote::For(const eng::RoomState& room, const std::string& type, bool admin, bool search) {
  std::vector<Seat> seats;
  for (const eng::RoomPlayer& p : room.players)
    if (eng::PropertyText(p.properties, "GameType") == type)
      seats.push_back({p.nickname, eng::PropertyText(p.properties, "col"), p.isLocal});
  for (const std::string& colour : ComputerSeats::Of(room))
    seats.push_back({ComputerSeats::kName, colour, false});
  if (!search) {
    for (const std::string& colour : MatchColors::All()) {
      std::vector<const Seat*> holders;
      for (const Seat& s : seats)
        if (s.colour == colour) holders.push_back(&s);
      // Two seats make a clash; the first clashing colour in the order of MatchColors::All ends
      // the search, so one clash is shown at a time.
      if (holders.size() < 2) continue;
      const Seat* mine = nullptr;
      const Seat* other = nullptr;
      // mine takes at most one of the two or more holders, so other is set whenever mine is and
      // can be read below.
      for (const Seat* s : holders) {
        if (s->local && !mine)
          mine = s;
        else if (!other)
          other = s;
      }
      if (mine)
        return "You and " + other->name + " both play " + colour +
               ": one of you must pick another colour before the match can start";
      return holders[0]->name + " and " + holders[1]->name + " both play " + colour +
             ": one of them must pick another colour before the match can start";
    }
  }
  const int size = RoomSize::Of(room);
  // Two players and a computer in a room for four leave 1, hence the singular; zero or less falls
  // through.
  const int missing = size - static_cast<int>(seats.size());
  if (missing > 0)
    return "Waiting for " + std::to_string(missing) + (missing == 1 ? " more player" : " more players") +
           " to fill the room for " + std::to_string(size) +
           (search ? ": the match starts once it is full" : "");
  if (!search && !admin) return "Everyone is in: the room's maker starts the match";
  return {};
}
