#include "online/TurnReplay.h"

#include "match/TurnCore.h"
#include "match/MatchContext.h"
#include "online/EarlyRecords.h"
#include "online/MultiPlayer.h"
#include "online/TurnClock.h"
#include "platform/World.h"

void TurnReplay::Update() {
  PlayWaiting();
  // With nothing waiting there is nothing to look at until a record comes (which wakes it).
  if (waiting_.empty()) sleep();
}

void TurnReplay::DiceCheck(int val, bool clockPlayed, int from) {
  Queue({true, "", val, clockPlayed, from});
}

void TurnReplay::QueueChoice(const std::string& name, int val, bool clockPlayed, int from) {
  Queue({false, name, val, clockPlayed, from});
}

void TurnReplay::Queue(const Record& r) {
  waiting_.push_back(r);
  wake();
  PlayWaiting();
}

void TurnReplay::Rearm() {
  GhutiDone = true;
  DiceDone = true;
}

void TurnReplay::TakeChoice(const std::string& name, int) {
  world().log().write("Replayed choice dropped: this board takes none (\"" + name + "\")");
}

bool TurnReplay::ClockRecordWaits() const {
  for (const Record& r : waiting_)
    if (r.clockPlayed) return true;
  return false;
}

bool TurnReplay::FaceShown() {
  if (waiting_.empty() || waiting_.front().roll) return false;
  PlayWaiting();
  return true;
}

void TurnReplay::PlayWaiting() {
  TurnCore* turn = Turn();
  while (turn && !waiting_.empty()) {
    Record next = waiting_.front();
    if (next.roll) {
      // A roll waits until the board has played the last move out.
      if (!turn->allowDice || !DiceDone) return;
      // The roll of the player after one who left passes the leaver's turn first.
      if (MultiPlayer* multi = MultiPlayer::multiPlayer().get()) multi->PassTurnOfDeparted();
      if (DroppedAsEarly(next)) continue;
      // A turn the clock played elsewhere is this device's own, replayed when it wakes (and a device
      // rebuilding its board after a restart replays its own rolls too).
      if (turn->IsTurnOf == MultiPlayer::MineIs() && !next.clockPlayed &&
          !MatchContext::Current().multiPlayer.rebuilding) {
        world().log().write("Waiting records dropped: this device is on turn");
        waiting_.clear();
        return;
      }
      waiting_.pop_front();
      DiceDone = false;
      TurnClock::RollPlayed(world(), next.clockPlayed, false);
      turn->PlayRoll(next.val);
    } else {
      // A choice waits for its roll's face.
      if (turn->Shaking()) return;
      if (DroppedAsEarly(next)) continue;
      waiting_.pop_front();
      TakeChoice(next.ghuti, next.val);
    }
  }
}

bool TurnReplay::DroppedAsEarly(const Record& next) {
  if (next.from < 0 || EarlyRecords::PlaysTurnNow(world(), next.from)) return false;
  const TurnCore* turn = Turn();
  world().log().write("Turn record dropped: it came early from player " + std::to_string(next.from) + ", and " +
                      (turn ? turn->IsTurnOf : std::string()) + " is on turn");
  waiting_.pop_front();
  return true;
}
