#pragma once

#include "ludo/CellHoldingInfo.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"

// The state of one ghuti: whether it has left its base, entered its home column or finished, the
// cell it stands on (or is moving to), and the number of its colour's final cell.
class HoldingDatas : public eng::ComponentOf<HoldingDatas> {
 public:
  // Clears AboutToRipe in base; marks the ghuti finished once it stands on a final cell.
  void Update() override {
    if (AboutToRipe && !InBoard) AboutToRipe = false;
    if (GotOver) return;
    eng::Object* cell = CurrentCell.get();
    if (!cell) return;
    // A cell's occupancy lives as long as the cell: it is looked up again only for another cell.
    if (!CurrentCell.sameAs(cellSeen_)) LookAtCell(*cell);
    if (cellInfo_ && cellInfo_->OverType) GetOverOrNot();
  }
  // Marks the ghuti finished and makes it no longer tappable.
  void GetOverOrNot();

  bool InBoard = false;
  bool AboutToRipe = false;
  bool GotOver = false;
  eng::ObjRef CurrentCell;
  int max = 0;

 private:
  // Notes cell, the ghuti's current cell, and its occupancy.
  void LookAtCell(const eng::Object& cell);

  eng::ObjRef cellSeen_;                       // the cell last looked at
  const CellHoldingInfo* cellInfo_ = nullptr;  // its occupancy, or null
};
