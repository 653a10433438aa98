#include "online/SharedFinish.h"

#include <cstdint>
#include <string>
#include <vector>

#include "ludo/CellHoldingInfo.h"
#include "ludo/GhutiList.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/Object.h"
#include "platform/World.h"
#include "scenes/BoardGeometry.h"

namespace {
// The names of the final cells of each board: the four ends of the Ludo home columns, and "100".
const std::vector<std::string>& FinalCells(bool ludo) {
  static const std::vector<std::string> snakes{"100"};
  static const std::vector<std::string> homes = [] {
    std::vector<std::string> names;
    for (int n = 1; n <= 76; ++n)
      if (BoardGeometry::IsFinalCell(n)) names.push_back(std::to_string(n));
    return names;
  }();
  return ludo ? homes : snakes;
}

// The final cells of a world's board as last found by name: they stay the ones a search by name
// would find while nothing is destroyed or renamed, and the board stays the same.
struct FoundFinalCells {
  bool known = false;
  bool ludo = false;
  uint64_t destroyed = 0;
  uint64_t renamed = 0;
  std::vector<const CellHoldingInfo*> cells;
  // Set when, at the last look, every ghuti of a crowded final cell was marked finished: nothing is
  // left to do until some cell's list of ghutis changes (the revision) or the cells are found anew.
  bool settled = false;
  uint64_t settledAt = 0;
};

const std::vector<const CellHoldingInfo*>& finalCellsOf(eng::World& w, bool ludo) {
  FoundFinalCells& found = w.context<FoundFinalCells>();
  if (found.known && found.ludo == ludo && found.destroyed == w.destroyedCount() &&
      found.renamed == w.renameCount())
    return found.cells;
  found.settled = false;
  found.cells.clear();
  bool every = true;
  for (const std::string& name : FinalCells(ludo)) {
    eng::Object* last = w.find(name);
    const CellHoldingInfo* cell = last ? last->getComponent<CellHoldingInfo>() : nullptr;
    if (cell)
      found.cells.push_back(cell);
    else
      every = false;  // looked for again next time, as it may yet be made
  }
  found.known = every;
  found.ludo = ludo;
  found.destroyed = w.destroyedCount();
  found.renamed = w.renameCount();
  return found.cells;
}
}  // namespace

void SharedFinish::Notice(eng::World& w) {
  // A ghuti is listed on its final cell in the frame it arrives: while no list changed and all
  // were finished at the last look, there is nothing new to notice. Another scene, or another
  // board, comes with the old board's cells destroyed.
  FoundFinalCells& found = w.context<FoundFinalCells>();
  const uint64_t revision = GhutiList::RevisionOf(w);
  if (found.settled && found.settledAt == revision && found.destroyed == w.destroyedCount() &&
      found.renamed == w.renameCount())
    return;
  const std::string& scene = w.activeScene();
  if (scene != MatchColors::LudoScene && scene != MatchColors::SnakeScene) return;
  const std::vector<const CellHoldingInfo*>& cells = finalCellsOf(w, scene == MatchColors::LudoScene);
  bool settled = true;
  for (const CellHoldingInfo* cell : cells) {
    if (cell->Ghutis.size() < 2) continue;
    for (const eng::ObjRef& ref : cell->Ghutis) {
      eng::Object* ghuti = ref.get();
      HoldingDatas* data = ghuti ? ghuti->getComponent<HoldingDatas>() : nullptr;
      if (!data || data->GotOver) continue;
      if (!ghuti->activeInHierarchy()) data->GetOverOrNot();
      if (!data->GotOver) settled = false;
    }
  }
  found.settled = settled && found.known;
  found.settledAt = revision;
}
