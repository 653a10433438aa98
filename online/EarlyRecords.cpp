/*
 * Tells whether a streamed turn record comes from someone whose turn this board has not reached,
 * by setting the room's current master client against the colour on turn here.
 */
#include "online/EarlyRecords.h"

#include "match/TurnCore.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/RoomSize.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
const eng::RoomState* RoomOf(eng::World& w) {
  eng::OnlineServices* services = w.services();
  return services ? services->rooms().room() : nullptr;
}
}  // namespace

int EarlyRecords::Sender(eng::World& w, bool clockPlayed) {
  const eng::RoomState* room = RoomOf(w);
  if (clockPlayed || !room || RoomSize::Of(*room) <= RoomSize::kFewest || !TurnCore::OnBoard()) return -1;
  const int actor = room->masterActor;
  // With Red on turn, a master who started as Blue is returned, unless Red is a computer seat he
  // hosts.
  return MultiPlayer::ColourAtStart(actor).empty() || PlaysTurnNow(w, actor) ? -1 : actor;
}

bool EarlyRecords::PlaysTurnNow(eng::World& w, int actor) {
  const eng::RoomState* room = RoomOf(w);
  const TurnCore* turn = TurnCore::OnBoard();
  if (!room || !turn) return false;
  return MultiPlayer::ColourAtStart(actor) == turn->IsTurnOf || ComputerSeats::PlayedBy(*room, actor, turn->IsTurnOf);
}
