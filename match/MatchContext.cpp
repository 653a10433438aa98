#include "match/MatchContext.h"

#include "platform/World.h"

MatchContext& MatchContext::Of(eng::World& w) {
  return w.context<MatchContext>();
}

MatchContext& MatchContext::Current() {
  return Of(*eng::World::current());
}
