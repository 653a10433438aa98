#pragma once

#include "platform/Component.h"
#include "platform/ObjRef.h"

class CellHoldingInfo;

// The state of one ghuti: whether it has left its base, entered its home column or finished, the
// cell it stands on (or is moving to), and the number of its colour's final cell.
class HoldingDatas : public eng::ComponentOf<HoldingDatas> {
 public:
  // Clears AboutToRipe in base; marks the ghuti finished once it stands on a final cell.
  void Update() override {
    if (AboutToRipe && !InBoard) AboutToRipe = false;
    if (GotOver) return;
    if (eng::Object* cell = CurrentCell.get()) CheckFinalCell(*cell);
  }
  // Marks the ghuti finished and makes it no longer tappable.
  void GetOverOrNot();

  bool InBoard = false;
  bool AboutToRipe = false;
  bool GotOver = false;
  eng::ObjRef CurrentCell;
  int max = 0;

 private:
  // Marks the ghuti finished when cell is a final cell.
  void CheckFinalCell(const eng::Object& cell);

  eng::CompRef<CellHoldingInfo> cellSeen_;  // the occupancy of the cell last looked at
};
