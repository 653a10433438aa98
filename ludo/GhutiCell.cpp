/*
 * Stores a different cell before reporting it, so StateChanged sees the new one.
 */
#include "ludo/GhutiCell.h"

#include "ludo/HoldingDatas.h"

GhutiCell& GhutiCell::operator=(const eng::ObjRef& cell) {
  if (!sameAs(cell)) {
    eng::ObjRef::operator=(cell);
    owner_->StateChanged();
  }
  return *this;
}
