#pragma once

#include <cstdint>

#include "ludo/CellHoldingInfo.h"
#include "ludo/GhutiCell.h"
#include "ludo/GhutiFlag.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class World;
}

// The state of one ghuti: whether it has left its base, entered its home column or finished, the
// cell it stands on (or is moving to), and the number of its colour's final cell.
//
// Its per-frame bookkeeping (clearing AboutToRipe in base, finishing on a final cell) has nothing
// to do while the state stays as it is, so it sleeps until one of InBoard, AboutToRipe, GotOver or
// CurrentCell is set to another value that leaves it something to do, which wakes it: woken before
// its turn in a frame it acts in that frame, as it would have by looking every frame. Every change
// also counts in the world's ghuti state revision, for those who watch the board from outside.
class HoldingDatas : public eng::ComponentOf<HoldingDatas> {
 public:
  // A ghuti in its base.
  HoldingDatas() = default;
  // A copy of other's state, belonging to the copy.
  HoldingDatas(const HoldingDatas& other);
  HoldingDatas& operator=(const HoldingDatas&) = delete;

  // Clears AboutToRipe in base; marks the ghuti finished once it stands on a final cell.
  void Update() override {
    if (AboutToRipe && !InBoard) AboutToRipe = false;
    if (!GotOver && OnFinalCell()) GetOverOrNot();
    sleep();
  }
  // Marks the ghuti finished and makes it no longer tappable.
  void GetOverOrNot();

  GhutiFlag InBoard{this, false};
  GhutiFlag AboutToRipe{this, false};
  GhutiFlag GotOver{this, false};
  GhutiCell CurrentCell{this};
  int max = 0;

  // The changes made so far to the state of every ghuti of a world, and which ghuti made the last ones.
  struct StateLog {
    uint64_t revision = 0;              // the number of changes, as it goes on counting
    const HoldingDatas* last = nullptr;  // the ghuti that made the latest change
    uint64_t lastFrom = 0;              // every change since this revision was last's
  };
  // The number of changes made so far to the state of every ghuti of w, as it goes on counting.
  static const uint64_t& RevisionOf(eng::World& w);
  // The change log of every ghuti of w, as it goes on counting.
  static const StateLog& StatesOf(eng::World& w);
  // The number of changes made so far to this ghuti's state.
  uint32_t stateChanges() const { return stateChanges_; }
  // One of the state's fields has been set to another value.
  void StateChanged();

 private:
  // True when the current cell is a final cell.
  bool OnFinalCell() {
    eng::Object* cell = CurrentCell.get();
    if (!cell) return false;
    // A cell's occupancy lives as long as the cell: it is looked up again only for another cell.
    if (!CurrentCell.sameAs(cellSeen_)) LookAtCell(*cell);
    return cellInfo_ && cellInfo_->OverType;
  }
  // Notes cell, the ghuti's current cell, and its occupancy.
  void LookAtCell(const eng::Object& cell);

  uint32_t stateChanges_ = 0;
  eng::ObjRef cellSeen_;                       // the cell last looked at
  const CellHoldingInfo* cellInfo_ = nullptr;  // its occupancy, or null
};
