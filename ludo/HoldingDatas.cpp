/*
 * Counts the changes to a ghuti's state and wakes its sleeping update when there is work for it.
 * The flags and the cell store their new value before calling StateChanged, so its wake condition
 * reads the new state. Finishing a ghuti sets GotOver, which ends the final-cell condition.
 */
#include "ludo/HoldingDatas.h"

#include "ludo/WinnerList.h"
#include "platform/Object.h"
#include "platform/World.h"


// Each field is bound to the copy's own this; otherwise its changes would be reported to other.
HoldingDatas::HoldingDatas(const HoldingDatas& other)
    : eng::ComponentOf<HoldingDatas>(other),
      InBoard(this, other.InBoard),
      AboutToRipe(this, other.AboutToRipe),
      GotOver(this, other.GotOver),
      CurrentCell(this, other.CurrentCell),
      max(other.max) {}

const uint64_t& HoldingDatas::RevisionOf(eng::World& w) {
  return w.context<StateLog>().revision;
}

const HoldingDatas::StateLog& HoldingDatas::StatesOf(eng::World& w) {
  return w.context<StateLog>();
}

void HoldingDatas::StateChanged() {
  ++stateChanges_;
  // Without a world there is no log to write, so only the ghuti's own count rises.
  if (!attached()) return;
  StateLog& log = world().context<StateLog>();
  if (log.last != this) {
    log.last = this;
    log.lastFrom = log.revision;
  }
  ++log.revision;
  // Only a state the per-frame bookkeeping acts on wakes it.
  if ((AboutToRipe && !InBoard) || (!GotOver && OnFinalCell())) wake();
}

void HoldingDatas::LookAtCell(const eng::Object& cell) {
  cellSeen_ = CurrentCell;
  cellInfo_ = cell.getComponent<CellHoldingInfo>();
}

void HoldingDatas::GetOverOrNot() {
  GotOver = true;
  if (object().button) object().button->interactable = false;
  if (WinnerList* results = WinnerList::GetWinner().get()) results->GhutiFinished();
}
