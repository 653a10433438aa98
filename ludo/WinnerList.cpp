#include "ludo/WinnerList.h"

// Placeholder bodies until the results are in place.
thread_local eng::CompRef<WinnerList> WinnerList::GetWinner;

void WinnerList::Awake() { GetWinner = this; }
void WinnerList::Start() {}
void WinnerList::Update() {}
void WinnerList::SetupWinnerList() {}
void WinnerList::SetUpWinnerMultiplayer() {}
void WinnerList::FlushAlertAndCount() {}
void WinnerList::ChangeTurnNow() {}
