#include "online/SharedFinish.h"

#include "ludo/CellHoldingInfo.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "platform/Object.h"
#include "platform/World.h"

void SharedFinish::Notice(eng::World& w) {
  if (w.activeScene() != MatchColors::SnakeScene) return;
  eng::Object* last = w.find("100");
  const CellHoldingInfo* cell = last ? last->getComponent<CellHoldingInfo>() : nullptr;
  if (!cell || cell->Ghutis.size() < 2) return;
  for (const eng::ObjRef& ref : cell->Ghutis)
    if (eng::Object* ghuti = ref.get(); ghuti && !ghuti->activeSelf())
      if (HoldingDatas* data = ghuti->getComponent<HoldingDatas>(); data && !data->GotOver)
        data->GetOverOrNot();
}
