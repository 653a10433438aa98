#include "ludo/HoldingDatas.h"

#include "ludo/CellHoldingInfo.h"
#include "platform/Object.h"

void HoldingDatas::CheckFinalCell(const eng::Object& cell) {
  const CellHoldingInfo* info = cellSeen_.get();
  if (!info || &info->object() != &cell) {
    cellSeen_ = cell.getComponent<CellHoldingInfo>();
    info = cellSeen_.get();
  }
  if (info && info->OverType) GetOverOrNot();
}

void HoldingDatas::GetOverOrNot() {
  GotOver = true;
  if (object().button) object().button->interactable = false;
}
