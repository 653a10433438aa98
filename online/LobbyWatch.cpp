#include "online/LobbyWatch.h"

#include <algorithm>

#include "online/Rejoin.h"
#include "online/TurnClock.h"
#include "platform/ServiceTypes.h"

bool LobbyWatch::SamePlayers(const std::vector<eng::RoomPlayer>& kept, const std::vector<eng::RoomPlayer>& now) {
  return std::equal(kept.begin(), kept.end(), now.begin(), now.end(),
                    [](const eng::RoomPlayer& a, const eng::RoomPlayer& b) {
                      return a.actor == b.actor && a.isLocal == b.isLocal && a.nickname == b.nickname &&
                             a.properties == b.properties;
                    });
}

bool LobbyWatch::Left(eng::World& w, const eng::RoomState& room, const eng::RoomPlayer& player,
                      const std::string& type) {
  static const std::string kGameType = "GameType", kCol = "col", kNone;
  const std::string* game = eng::FindPropertyText(player.properties, kGameType);
  if ((game ? *game : kNone) != type) return false;
  const bool inRoom = std::any_of(room.players.begin(), room.players.end(),
                                  [&player](const eng::RoomPlayer& p) { return p.actor == player.actor; });
  if (!inRoom && !Rejoin::LeavesLater(w, player.actor)) return true;
  const std::string* col = eng::FindPropertyText(player.properties, kCol);
  return TurnClock::TookOut(w, col ? *col : kNone);
}
