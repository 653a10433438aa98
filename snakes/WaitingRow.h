#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/ObjRef.h"

// The row beside the snakes board where the ghutis wait to start. Every waiting ghuti is registered
// on cell "1", whose crowded-cell rule shows only the one of the colour on turn; so each waiting ghuti
// that rule hides gets a stand-in drawn in its own place of the row, and the cell's mixed-colour
// marker stays away while only waiting ghutis share the cell. Every colour that has not started is
// thus drawn the same way, in the same place, whoever is on turn.
class WaitingRow : public eng::ComponentOf<WaitingRow> {
 public:
  void Update() override;

  eng::ObjRef GhutiPos;                 // the layout the ghutis wait in, one place per colour
  eng::ObjRef FirstCell;                // cell "1"
  std::array<eng::ObjRef, 4> standIns;  // one picture per place of the row
};
