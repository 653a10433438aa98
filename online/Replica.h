#pragma once

#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class Object;
}

// The Ludo board's replica: on the device that is not on turn it replays the rolls and ghuti
// choices of the device on turn, as its turn record brings them, through the board's own turn
// controller, so both boards run the same moves.
class Replica : public eng::ComponentOf<Replica> {
 public:
  void Start() override;

  // Replays a Ludo roll of val.
  void DiceCheck(int val);
  // The shake of a replayed roll; then the turn passes or the device waits for the choice.
  eng::Routine DiceShake(bool ChangeTurnnow);
  // Replays the choice of the ghuti obj with move length val.
  void GhutiSelected(eng::Object& obj, int val);

  bool DiceDone = true;
  bool GhutiDone = true;

  static thread_local eng::CompRef<Replica> replica;
};
