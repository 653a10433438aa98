/*
 * Runs a roll request through an ordered chain of tests in which the first refusal answers, so a
 * refused roll writes at most one log line.
 */
#include "ludo/RollGate.h"

#include "ai/MachineAI.h"
#include "ludo/WinnerList.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/TurnClock.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

bool RollGate::Refuses(eng::World& w, const std::string& isTurnOf, bool allowDice) {
  if (WinnerList::GetWinner() && WinnerList::GetWinner()->GameOver) return true;
  // A colour that ComputerSeats reports as played here passes even when the turn clock says no.
  if (MultiPlayer::IsMultiplayer() && !TurnClock::MayPlay(w, isTurnOf) &&
      !ComputerSeats::PlayedHere(isTurnOf)) {
    w.log().write("Not your turn");
    return true;
  }
  if (MultiPlayer::IsMultiplayer() && !HoldsTheStream(w)) {
    w.log().write("Not the master client yet");
    return true;
  }
  return MachineAI::MachineTurn() || !allowDice;
}

bool RollGate::HoldsTheStream(eng::World& w) {
  eng::OnlineServices* services = w.services();
  if (!services) return true;
  const eng::RoomService& rooms = services->rooms();
  // Outside a room there is no master client to wait for.
  return !rooms.room() || rooms.isMasterClient();
}
