/*
 * Takes the colours in the order of MatchColors::All(), so a colour's place in that list becomes
 * the index stored with each ghuti; tagged objects without HoldingDatas are skipped.
 */
#include "ludo/BoardGhutis.h"

#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/World.h"

std::vector<BoardGhutis::Found> BoardGhutis::Find(const eng::World& w) {
  std::vector<Found> found;
  const auto& colors = MatchColors::All();
  for (size_t c = 0; c < colors.size(); ++c)
    for (eng::Object* g : w.tagged(colors[c]))
      if (HoldingDatas* data = g->getComponent<HoldingDatas>())
        found.push_back({g, data, static_cast<int>(c)});
  return found;
}
