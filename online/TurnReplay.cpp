#include "online/TurnReplay.h"

#include "match/TurnCore.h"
#include "online/MultiPlayer.h"
#include "platform/World.h"

void TurnReplay::Update() {
  PlayWaiting();
}

void TurnReplay::DiceCheck(int val) {
  waiting_.push_back({true, "", val});
  PlayWaiting();
}

void TurnReplay::QueueChoice(const std::string& name, int val) {
  waiting_.push_back({false, name, val});
  PlayWaiting();
}

void TurnReplay::Rearm() {
  GhutiDone = true;
  DiceDone = true;
}

void TurnReplay::TakeChoice(const std::string& name, int) {
  world().log().write("Replayed choice dropped: this board takes none (\"" + name + "\")");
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
      if (turn->IsTurnOf == MultiPlayer::MineIs()) {
        world().log().write("Waiting records dropped: this device is on turn");
        waiting_.clear();
        return;
      }
      waiting_.pop_front();
      DiceDone = false;
      turn->PlayRoll(next.val);
    } else {
      // A choice waits for its roll's face.
      if (turn->Shaking()) return;
      waiting_.pop_front();
      TakeChoice(next.ghuti, next.val);
    }
  }
}
