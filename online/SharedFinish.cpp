#include "online/SharedFinish.h"

#include <string>
#include <vector>

#include "ludo/CellHoldingInfo.h"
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
}  // namespace

void SharedFinish::Notice(eng::World& w) {
  const std::string& scene = w.activeScene();
  if (scene != MatchColors::LudoScene && scene != MatchColors::SnakeScene) return;
  for (const std::string& name : FinalCells(scene == MatchColors::LudoScene)) {
    eng::Object* last = w.find(name);
    const CellHoldingInfo* cell = last ? last->getComponent<CellHoldingInfo>() : nullptr;
    if (!cell || cell->Ghutis.size() < 2) continue;
    for (const eng::ObjRef& ref : cell->Ghutis)
      if (eng::Object* ghuti = ref.get(); ghuti && !ghuti->activeInHierarchy())
        if (HoldingDatas* data = ghuti->getComponent<HoldingDatas>(); data && !data->GotOver)
          data->GetOverOrNot();
  }
}
