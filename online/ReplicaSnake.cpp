/*
 * Registers the snakes replica in the current match context and hands TurnReplay the turn
 * controller held by DiceAndTurnSnake.
 */
#include "online/ReplicaSnake.h"

#include "match/MatchContext.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

eng::CompRef<ReplicaSnake>& ReplicaSnake::replica() {
  return MatchContext::Current().replicaSnake;
}

void ReplicaSnake::Awake() {
  replica() = this;
}

TurnCore* ReplicaSnake::Turn() const {
  return DiceAndTurnSnake::turn().get();
}
