#pragma once

#include "online/TurnReplay.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"

// The snakes board's replica: on the device that is not on turn it replays the rolls of the device
// on turn (see TurnReplay for how they wait for the board); the move itself is made by this
// device's own turn controller, as on the device on turn, so no choice record follows a roll.
class ReplicaSnake : public eng::ComponentOf<ReplicaSnake, TurnReplay> {
 public:
  void Awake() override;

  static eng::CompRef<ReplicaSnake>& replica();

 protected:
  TurnCore* Turn() const override;
};
