/*
 * Asks the room service for a rewind at most once at a time, with the state kept per world.
 * Refused opens the request, Answered closes it, and TakeTurnAway then hands out the own-turn flag
 * a single time.
 */
#include "online/TakeBack.h"

#include "match/MatchContext.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
// Whether this world waits for the kept stream it asked for.
struct TakeBackSeat {
  bool asked = false;
  bool ownTurn = false;
  bool turnAway = false;
};
}  // namespace

void TakeBack::Refused(eng::World& w, bool ownTurn) {
  TakeBackSeat& seat = w.context<TakeBackSeat>();
  if (seat.asked || MatchContext::Current().multiPlayer.rebuilding) return;
  eng::OnlineServices* services = w.services();
  // Leaves asked unset when there is no room, so a later refusal can still ask.
  if (!services || !services->rooms().room()) return;
  seat.asked = true;
  seat.ownTurn = ownTurn;
  w.log().write("The room did not take this device's last record: the board is rebuilt from the room's stream");
  services->rooms().rewind();
}

bool TakeBack::Asked(eng::World& w) {
  return w.context<TakeBackSeat>().asked;
}

void TakeBack::Answered(eng::World& w) {
  TakeBackSeat& seat = w.context<TakeBackSeat>();
  // Must be worked out before asked is cleared below.
  seat.turnAway = seat.asked && seat.ownTurn;
  seat.asked = false;
}

bool TakeBack::TakeTurnAway(eng::World& w) {
  TakeBackSeat& seat = w.context<TakeBackSeat>();
  const bool away = seat.turnAway;
  seat.turnAway = false;
  return away;
}
