#pragma once

#include "platform/Component.h"
#include "platform/ObjRef.h"

// The snakes board's replica: on the device that is not on turn it replays the rolls of the device
// on turn; the move itself is made by this device's own turn controller.
class ReplicaSnake : public eng::ComponentOf<ReplicaSnake> {
 public:
  void Awake() override;

  // Replays a snakes roll of val.
  void DiceCheck(int val);
  // The shake of a replayed roll; then the automatic move or the turn change.
  eng::Routine DiceShake(bool ChangeTurnnow);

  bool DiceDone = true;

  static eng::CompRef<ReplicaSnake>& replica();
};
