/*
 * Stores a differing value first, then reports it, so StateChanged reads the new state.
 */
#include "ludo/GhutiFlag.h"

#include "ludo/HoldingDatas.h"

GhutiFlag& GhutiFlag::operator=(bool value) {
  if (value != value_) {
    value_ = value;
    owner_->StateChanged();
  }
  return *this;
}
