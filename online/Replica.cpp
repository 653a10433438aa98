#include "online/Replica.h"

#include "ai/MachineAI.h"
#include "ludo/CellLookup.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/DiceFace.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "online/MultiPlayer.h"
#include "platform/World.h"

eng::CompRef<Replica>& Replica::replica() {
  return MatchContext::Current().replica;
}

namespace {
constexpr double kShakeSeconds = 0.5;
constexpr double kPassSeconds = 0.5;
}  // namespace

void Replica::Start() {
  replica() = this;
}

void Replica::Update() {
  PlayWaiting();
}

void Replica::DiceCheck(int val) {
  waiting_.push_back({true, "", val});
  PlayWaiting();
}

void Replica::PlayWaiting() {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  while (turn && !waiting_.empty()) {
    Record next = waiting_.front();
    if (next.roll) {
      // A roll waits until the board has played the last move out.
      if (!turn->allowDice || !DiceDone) return;
      if (turn->IsTurnOf == MultiPlayer::MineIs()) {
        world().log().write("Waiting records dropped: this device is on turn");
        waiting_.clear();
        return;
      }
      waiting_.pop_front();
      PlayRoll(next.val);
    } else {
      // A choice waits for its roll's face.
      if (shake_.running()) return;
      waiting_.pop_front();
      TakeChoice(next.ghuti, next.val);
    }
  }
}

void Replica::PlayRoll(int val) {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  DiceDone = false;
  turn->allowDice = false;
  turn->AllowedSelection = false;
  turn->bonusRoll = false;
  if (turn->DestValue != 6) DiceAndTurn::cutted() = false;
  turn->DestValue = val;
  if (eng::Object* amount = turn->DiceAmt.get(); amount && amount->text)
    amount->text->text = std::to_string(val);
  bool changeTurnNow = turn->NoneInBoard();
  if (turn->crt.running()) turn->stopRoutine(turn->crt);
  turn->crt = startRoutine(DiceShake(changeTurnNow));
  shake_ = turn->crt;
}

eng::Routine Replica::DiceShake(bool ChangeTurnnow) {
  eng::CompRef<DiceAndTurn> ref = DiceAndTurn::turn();
  if (!ref) co_return;
  const int roll = ref->DestValue;
  DiceFace::Shake(ref->Dice.get());
  co_await eng::WaitSeconds{kShakeSeconds};
  DiceAndTurn* turn = ref.get();
  if (!turn) co_return;
  if (roll >= 1 && roll <= 6) DiceFace::Settle(turn->Dice.get(), turn->DiceFaces[roll - 1]);
  shake_.reset();
  // The choice of this roll came in while the dice still shook: the device on turn found the roll
  // usable, and the move starts now that the face shows.
  if (!waiting_.empty() && !waiting_.front().roll) {
    PlayWaiting();
    co_return;
  }
  // The choice record that follows a usable roll names the ghuti; nothing is marked or chosen here.
  if (!(ChangeTurnnow && roll != 6)) {
    turn->AllowedSelection = turn->AnyLegalMove();
    if (turn->AllowedSelection) {
      MachineAI::ChoiceAllowed();
      co_return;
    }
  }
  co_await eng::WaitSeconds{kPassSeconds};
  if ((turn = ref.get())) turn->ChangeTurn(true, false, false);
}

void Replica::GhutiSelected(eng::Object& obj, int val) {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  if (!turn) return;
  eng::DebugLog& log = world().log();
  HoldingDatas* h = obj.getComponent<HoldingDatas>();
  if (!h || !MatchColors::IsColor(obj.tag()))
    return log.write("Replayed choice dropped: \"" + obj.name() + "\" is no ghuti");
  if (obj.tag() != turn->IsTurnOf)
    return log.write("Replayed choice dropped: \"" + obj.name() + "\" is not a ghuti of " + turn->IsTurnOf);
  waiting_.push_back({false, obj.name(), val});
  PlayWaiting();
}

void Replica::TakeChoice(const std::string& name, int val) {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  eng::Object* obj = world().find(name);
  HoldingDatas* h = obj ? obj->getComponent<HoldingDatas>() : nullptr;
  if (!turn || !h || !GhutiDone) return;
  GhutiDone = false;
  turn->DestValue = val;
  turn->AllowMove = false;
  turn->AllowedSelection = false;
  turn->_GlobalSelected = *obj;
  if (h->AboutToRipe && h->max - CellLookup::NumberOf(h->CurrentCell.get()) == val) turn->bonusRoll = true;
  turn->CoroutineHasStarted = false;
  turn->AllowMove = true;
}

void Replica::GhutiSelected(const std::string& name, int val) {
  eng::Object* obj = world().find(name);
  if (!obj) return world().log().write("Replayed choice dropped: no object is named \"" + name + "\"");
  GhutiSelected(*obj, val);
}
