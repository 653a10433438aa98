#include "online/Replica.h"

#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "platform/World.h"

eng::CompRef<Replica>& Replica::replica() {
  return MatchContext::Current().replica;
}

void Replica::Start() {
  replica() = this;
}

TurnCore* Replica::Turn() const {
  return DiceAndTurn::turn().get();
}

void Replica::GhutiSelected(eng::Object& obj, int val, bool clockPlayed, int from) {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  if (!turn) return;
  eng::DebugLog& log = world().log();
  HoldingDatas* h = obj.getComponent<HoldingDatas>();
  if (!h || !MatchColors::IsColor(obj.tag()))
    return log.write("Replayed choice dropped: \"" + obj.name() + "\" is no ghuti");
  // Behind a roll that still waits (one device playing two seats in a row can be a whole turn ahead
  // of this board), the choice is of that roll's colour: it is checked when it is played.
  if (!clockPlayed && from < 0 && obj.tag() != turn->IsTurnOf && !Waiting())
    return log.write("Replayed choice dropped: \"" + obj.name() + "\" is not a ghuti of " + turn->IsTurnOf);
  QueueChoice(obj.name(), val, clockPlayed, from);
}

void Replica::TakeChoice(const std::string& name, int val) {
  DiceAndTurn* turn = DiceAndTurn::turn().get();
  eng::Object* obj = world().find(name);
  if (!turn || !obj || !obj->getComponent<HoldingDatas>() || !GhutiDone) return;
  if (obj->tag() != turn->IsTurnOf)
    return world().log().write("Replayed choice dropped: \"" + name + "\" is not a ghuti of " +
                               turn->IsTurnOf);
  GhutiDone = false;
  turn->PlayChoice(*obj, val);
}

void Replica::GhutiSelected(const std::string& name, int val) {
  eng::Object* obj = world().find(name);
  if (!obj) return world().log().write("Replayed choice dropped: no object is named \"" + name + "\"");
  GhutiSelected(*obj, val);
}
