#include "ludo/HoldingDatas.h"

#include "ludo/WinnerList.h"
#include "platform/Object.h"

void HoldingDatas::LookAtCell(const eng::Object& cell) {
  cellSeen_ = CurrentCell;
  cellInfo_ = cell.getComponent<CellHoldingInfo>();
}

void HoldingDatas::GetOverOrNot() {
  GotOver = true;
  if (object().button) object().button->interactable = false;
  if (WinnerList* results = WinnerList::GetWinner().get()) results->GhutiFinished();
}
