#include "ludo/CellHoldingInfo.h"

// Placeholder bodies until the board's bookkeeping is in place.
void CellHoldingInfo::Start() { cellHolding = this; }
void CellHoldingInfo::Update() {}
