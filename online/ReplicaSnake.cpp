#include "online/ReplicaSnake.h"

#include "ludo/DiceFace.h"
#include "match/MatchContext.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

eng::CompRef<ReplicaSnake>& ReplicaSnake::replica() {
  return MatchContext::Current().replicaSnake;
}

namespace {
constexpr double kShakeSeconds = 0.5;
constexpr double kPassSeconds = 0.5;
}  // namespace

void ReplicaSnake::Awake() {
  replica() = this;
}

void ReplicaSnake::DiceCheck(int val) {
  DiceAndTurnSnake* turn = DiceAndTurnSnake::turn().get();
  if (!turn || !turn->allowDice || !DiceDone) return;
  turn->AllowedSelection = false;
  DiceDone = false;
  turn->allowDice = false;
  turn->DestValue = val;
  bool changeTurnNow = turn->NoneOnBoard();
  if (turn->crt.running()) turn->stopRoutine(turn->crt);
  turn->crt = startRoutine(DiceShake(changeTurnNow));
}

eng::Routine ReplicaSnake::DiceShake(bool ChangeTurnnow) {
  eng::CompRef<DiceAndTurnSnake> ref = DiceAndTurnSnake::turn();
  if (!ref) co_return;
  DiceFace::Shake(ref->Dice.get());
  co_await eng::WaitSeconds{kShakeSeconds};
  DiceAndTurnSnake* turn = ref.get();
  if (!turn) co_return;
  int roll = turn->DestValue;
  if (roll >= 1 && roll <= 6) DiceFace::Settle(turn->Dice.get(), turn->DiceFaces[roll - 1]);
  // This device moves the ghuti itself, as the device on turn does: no choice record follows.
  if (!(ChangeTurnnow && roll != 1)) {
    turn->AllowedSelection = turn->RollUsable();
    if (turn->AllowedSelection) {
      turn->DefaultMove();
      co_return;
    }
  }
  co_await eng::WaitSeconds{kPassSeconds};
  if ((turn = ref.get())) turn->ChangeTurn(true, false, false);
}
