#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"

// One board cell's occupancy: the ghutis standing on it in arrival order, and each frame its pair
// tag and the crowded-cell display for the colour on turn (hiding other colours, the mixed-colour
// marker and the stack-count badge).
class CellHoldingInfo : public eng::ComponentOf<CellHoldingInfo> {
 public:
  void Start() override;
  void Update() override;

  std::vector<eng::ObjRef> Ghutis;
  eng::CompRef<CellHoldingInfo> cellHolding;
  int red_count = 0;
  int blue_count = 0;
  int yellow_count = 0;
  int green_count = 0;
  int change_count = 0;
  eng::ObjRef _globalAlert;
  eng::ObjRef _globalCount;
  bool OverType = false;
};
