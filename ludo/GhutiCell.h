#pragma once

#include "platform/ObjRef.h"

class HoldingDatas;

// The cell a ghuti stands on or moves to: a handle to the cell object; setting it to another cell
// (or to none) tells the ghuti that its state has changed.
class GhutiCell : public eng::ObjRef {
 public:
  // Owner's cell, none.
  explicit GhutiCell(HoldingDatas* owner) : owner_(owner) {}
  // Owner's cell, set to cell.
  GhutiCell(HoldingDatas* owner, const eng::ObjRef& cell) : eng::ObjRef(cell), owner_(owner) {}
  // Sets the cell.
  GhutiCell& operator=(const eng::ObjRef& cell);
  // Sets the cell to other's.
  GhutiCell& operator=(const GhutiCell& other) { return *this = static_cast<const eng::ObjRef&>(other); }

 private:
  HoldingDatas* owner_;
};
