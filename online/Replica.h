#pragma once

#include <string>

#include "online/TurnReplay.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class Object;
}

// The Ludo board's replica: on the device that is not on turn it replays the rolls and ghuti
// choices of the device on turn through the board's own turn controller (see TurnReplay for how
// records wait for the board). A choice record names its ghuti by a text that comes from the other
// device, so a choice is taken only for a ghuti of the colour on turn.
class Replica : public eng::ComponentOf<Replica, TurnReplay> {
 public:
  void Start() override;

  // Replays the choice of the ghuti obj with move length val (once the roll's face shows); anything
  // but a ghuti of the colour on turn is dropped with a log line. clockPlayed: the turn clock chose,
  // or the choice comes after such records still waiting: its colour is checked when it is taken.
  // from: the player who sent it early (see EarlyRecords), checked when it is taken; -1 for none.
  void GhutiSelected(eng::Object& obj, int val, bool clockPlayed = false, int from = -1);
  // Replays the choice of the ghuti named name (as a choice record names it) with move length val;
  // a name that names nothing is dropped with a log line.
  void GhutiSelected(const std::string& name, int val);

  static eng::CompRef<Replica>& replica();

 protected:
  TurnCore* Turn() const override;
  void TakeChoice(const std::string& name, int val) override;
};
