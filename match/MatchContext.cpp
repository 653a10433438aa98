/*
 * Looks up the match values of the world it is given.
 */
#include "match/MatchContext.h"

#include "platform/World.h"

MatchContext& MatchContext::Of(eng::World& w) {
  return w.context<MatchContext>();
}
