#pragma once

#include "platform/Component.h"

// The turning ring of a waiting card: while its card is shown it turns on game time, so a player
// can see that the game is still at work (and the front-end keeps drawing it).
class WaitingSpinner : public eng::ComponentOf<WaitingSpinner> {
 public:
  void Update() override;

  float degreesPerSecond = 270;
};
