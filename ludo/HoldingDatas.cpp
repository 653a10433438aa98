#include "ludo/HoldingDatas.h"

// Placeholder bodies until the board's bookkeeping is in place.
void HoldingDatas::Update() {}
void HoldingDatas::GetOverOrNot() {}
