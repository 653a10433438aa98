#include "ludo/HoldingDatas.h"

#include "ludo/CellHoldingInfo.h"
#include "platform/Object.h"

void HoldingDatas::Update() {
  if (AboutToRipe && !InBoard) AboutToRipe = false;
  if (GotOver) return;
  eng::Object* cell = CurrentCell.get();
  if (!cell) return;
  const CellHoldingInfo* info = cell->getComponent<CellHoldingInfo>();
  if (info && info->OverType) GetOverOrNot();
}

void HoldingDatas::GetOverOrNot() {
  GotOver = true;
  if (object().button) object().button->interactable = false;
}
