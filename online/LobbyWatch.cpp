/*
 * Keeps the last lobby pass in the world's context so that an identical one can be recognised. Ran
 * stores a pass, Unchanged compares the next one with it, and Forget drops it. Separately, Left
 * judges from the room, the rejoin state and the turn clock whether a player is out, and AnyLeft
 * asks it of a list.
 */
#include "online/LobbyWatch.h"

#include <algorithm>

#include "match/MatchColors.h"
#include "online/Rejoin.h"
#include "online/TurnClock.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "platform/ServiceTypes.h"

namespace {
// The last lobby pass of a world that may be left out next time.
struct LastPass {
  bool kept = false;
  LobbyWatch::Pass pass;
  std::string scene;
  std::vector<std::string> turnOrder;
  size_t rows = 0;
};
}  // namespace

bool LobbyWatch::Unchanged(eng::World& w, const Pass& now, const std::vector<std::string>& turnOrder,
                           const std::vector<eng::ObjRef>& rows) {
  const LastPass& last = w.context<LastPass>();
  // A board being rebuilt lets players go as its kept records reach their departures.
  if (!last.kept || now.roomChanges == 0 || !now.scene || Rejoin::Rebuilding()) return false;
  if (now.roomChanges != last.pass.roomChanges || now.playersChanges != last.pass.playersChanges ||
      now.room != last.pass.room || now.autoSearch != last.pass.autoSearch || now.admin != last.pass.admin ||
      now.blocked != last.pass.blocked)
    return false;
  // Rows are matched by count, not one by one, hence the check below that each still refers to an
  // object.
  if (*now.scene != last.scene || turnOrder != last.turnOrder || rows.size() != last.rows) return false;
  return std::all_of(rows.begin(), rows.end(), [](const eng::ObjRef& row) { return row.get() != nullptr; });
}

void LobbyWatch::Ran(eng::World& w, const Pass& now, bool nobodyLeft, const std::vector<std::string>& turnOrder,
                     size_t rows) {
  LastPass& last = w.context<LastPass>();
  const bool board = now.scene && (*now.scene == MatchColors::LudoScene || *now.scene == MatchColors::SnakeScene);
  // A pass outside the two board scenes, or one that saw somebody leave, clears the flag, so the
  // next call of Unchanged answers false instead of matching an older pass.
  last.kept = board && nobodyLeft && now.roomChanges != 0 && !Rejoin::Rebuilding();
  if (!last.kept) return;
  last.pass = now;
  last.scene = *now.scene;
  last.turnOrder = turnOrder;
  last.rows = rows;
}

void LobbyWatch::Forget(eng::World& w) { w.context<LastPass>().kept = false; }

bool LobbyWatch::AnyLeft(eng::World& w, const eng::RoomState& room, const std::vector<eng::RoomPlayer>& players,
                         const std::string& type) {
  return std::any_of(players.begin(), players.end(),
                     [&](const eng::RoomPlayer& p) { return Left(w, room, p, type); });
}

bool LobbyWatch::SamePlayers(const std::vector<eng::RoomPlayer>& kept, const std::vector<eng::RoomPlayer>& now) {
  // Order and length count: actors 1, 2 against 2, 1 are not the same players.
  return std::equal(kept.begin(), kept.end(), now.begin(), now.end(),
                    [](const eng::RoomPlayer& a, const eng::RoomPlayer& b) {
                      return a.actor == b.actor && a.isLocal == b.isLocal && a.nickname == b.nickname &&
                             a.properties == b.properties;
                    });
}

bool LobbyWatch::Left(eng::World& w, const eng::RoomState& room, const eng::RoomPlayer& player,
                      const std::string& type) {
  // Built once and looked up by pointer, so no property text is copied here; a missing property
  // reads as empty.
  static const std::string kGameType = "GameType", kCol = "col", kNone;
  const std::string* game = eng::FindPropertyText(player.properties, kGameType);
  if ((game ? *game : kNone) != type) return false;
  const bool inRoom = std::any_of(room.players.begin(), room.players.end(),
                                  [&player](const eng::RoomPlayer& p) { return p.actor == player.actor; });
  // An absent player who is to leave later still goes on to the turn clock's check, as does one
  // still in the room.
  if (!inRoom && !Rejoin::LeavesLater(w, player.actor)) return true;
  const std::string* col = eng::FindPropertyText(player.properties, kCol);
  return TurnClock::TookOut(w, col ? *col : kNone);
}
