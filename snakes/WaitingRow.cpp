/*
 * Corrects the waiting row and cell "1" on each frame, reading what the crowded-cell rule has
 * left: which ghutis are inactive and whether the marker shows. It only ever hides the marker,
 * never shows it.
 */
#include "snakes/WaitingRow.h"

#include <algorithm>

#include "ludo/CellHoldingInfo.h"
#include "ludo/HoldingDatas.h"
#include "platform/World.h"

namespace {
bool Waiting(const eng::Object& ghuti) {
  const HoldingDatas* state = ghuti.getComponent<HoldingDatas>();
  return state && !state->InBoard;
}
}  // namespace

void WaitingRow::Update() {
  eng::Object* row = GhutiPos.get();
  if (!row) return;
  const auto& ghutis = row->children();
  for (size_t i = 0; i < standIns.size(); ++i) {
    eng::Object* standIn = standIns[i].get();
    if (!standIn) continue;
    eng::Object* ghuti = i < ghutis.size() ? ghutis[i] : nullptr;
    const bool shown = ghuti && ghuti->image && Waiting(*ghuti) && !ghuti->activeSelf();
    standIn->setActive(shown);
    if (!shown) continue;
    standIn->image = ghuti->image;
    standIn->size = ghuti->size;
    standIn->setWorldPosition(ghuti->worldPosition());
  }
  eng::Object* cell = FirstCell.get();
  CellHoldingInfo* first = cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
  if (!first) return;
  eng::Object* marker = first->_globalAlert.get();
  if (!marker || !marker->activeSelf()) return;
  // An empty list or a null entry counts as waiting; a single started ghuti on the cell keeps the
  // marker.
  const bool allWaiting = std::all_of(first->Ghutis.begin(), first->Ghutis.end(),
                                      [](const eng::ObjRef& g) { return !g.get() || Waiting(*g.get()); });
  if (allWaiting) marker->setActive(false);
}
