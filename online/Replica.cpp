#include "online/Replica.h"

#include <charconv>

#include "ludo/DiceAndTurn.h"
#include "ludo/DiceFace.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"

thread_local eng::CompRef<Replica> Replica::replica;

namespace {
constexpr double kShakeSeconds = 0.5;
constexpr double kPassSeconds = 0.5;

// The number a cell is named by, or 0 for none.
int cellNumber(const eng::Object* cell) {
  if (!cell) return 0;
  const std::string& name = cell->name();
  int n = 0;
  std::from_chars(name.data(), name.data() + name.size(), n);
  return n;
}
}  // namespace

void Replica::Start() {
  replica = this;
}

void Replica::DiceCheck(int val) {
  DiceAndTurn* turn = DiceAndTurn::turn.get();
  if (!turn || !turn->allowDice || !DiceDone) return;
  DiceDone = false;
  turn->allowDice = false;
  turn->AllowedSelection = false;
  turn->bonusRoll = false;
  if (turn->DestValue != 6) DiceAndTurn::cutted = false;
  turn->DestValue = val;
  if (eng::Object* amount = turn->DiceAmt.get(); amount && amount->text)
    amount->text->text = std::to_string(val);
  bool changeTurnNow = turn->NoneInBoard();
  if (turn->crt.running()) turn->stopRoutine(turn->crt);
  turn->crt = startRoutine(DiceShake(changeTurnNow));
}

eng::Routine Replica::DiceShake(bool ChangeTurnnow) {
  eng::CompRef<DiceAndTurn> ref = DiceAndTurn::turn;
  if (!ref) co_return;
  DiceFace::Shake(ref->Dice.get());
  co_await eng::WaitSeconds{kShakeSeconds};
  DiceAndTurn* turn = ref.get();
  if (!turn) co_return;
  int roll = turn->DestValue;
  if (roll >= 1 && roll <= 6) DiceFace::Settle(turn->Dice.get(), turn->DiceFaces[roll - 1]);
  // The choice record that follows a usable roll names the ghuti; nothing is marked or chosen here.
  if (!(ChangeTurnnow && roll != 6)) {
    turn->AllowedSelection = turn->AnyLegalMove();
    if (turn->AllowedSelection) co_return;
  }
  co_await eng::WaitSeconds{kPassSeconds};
  if ((turn = ref.get())) turn->ChangeTurn(true, false, false);
}

void Replica::GhutiSelected(eng::Object& obj, int val) {
  DiceAndTurn* turn = DiceAndTurn::turn.get();
  if (!turn) return;
  eng::DebugLog& log = world().log();
  HoldingDatas* h = obj.getComponent<HoldingDatas>();
  if (!h || !MatchColors::IsColor(obj.tag()))
    return log.write("Replayed choice dropped: \"" + obj.name() + "\" is no ghuti");
  if (obj.tag() != turn->IsTurnOf)
    return log.write("Replayed choice dropped: \"" + obj.name() + "\" is not a ghuti of " + turn->IsTurnOf);
  if (!GhutiDone) return;
  GhutiDone = false;
  turn->DestValue = val;
  turn->AllowMove = false;
  turn->AllowedSelection = false;
  turn->_GlobalSelected = obj;
  if (h->AboutToRipe && h->max - cellNumber(h->CurrentCell.get()) == val) turn->bonusRoll = true;
  turn->CoroutineHasStarted = false;
  turn->AllowMove = true;
}

void Replica::GhutiSelected(const std::string& name, int val) {
  eng::Object* obj = world().find(name);
  if (!obj) return world().log().write("Replayed choice dropped: no object is named \"" + name + "\"");
  GhutiSelected(*obj, val);
}
