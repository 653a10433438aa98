#include "ludo/DiceAndTurn.h"

// Placeholder bodies until the Ludo rules are in place.
thread_local eng::CompRef<DiceAndTurn> DiceAndTurn::turn;
thread_local std::vector<std::string> DiceAndTurn::colors;
thread_local std::vector<std::string> DiceAndTurn::blockedColors;
thread_local bool DiceAndTurn::MachineInvolved = false;
thread_local bool DiceAndTurn::cutted = false;

void DiceAndTurn::Awake() { turn = this; }
void DiceAndTurn::Start() {}
void DiceAndTurn::Update() {}
void DiceAndTurn::DiceCheck(int) {}
eng::Routine DiceAndTurn::DiceShake(bool) { co_return; }
void DiceAndTurn::ChangeTurn(bool, bool, bool) {}
void DiceAndTurn::SetTurnValue() {}
void DiceAndTurn::SetDicePos(const std::string&) {}
void DiceAndTurn::SetUpForSinglePlayer() {}
void DiceAndTurn::SetUpOnComputer() {}
void DiceAndTurn::turnOffMusic() {}
void DiceAndTurn::GhutiSelected(eng::Object&) {}
void DiceAndTurn::CheckPossibilities() {}
void DiceAndTurn::UnDoAll() {}
eng::Routine DiceAndTurn::GetinBoard() { co_return; }
eng::Routine DiceAndTurn::CheckIt() { co_return; }
void DiceAndTurn::SetActiveAllSafe() {}
void DiceAndTurn::FlushAlertAndCount() {}
void DiceAndTurn::SafeHighlighter(const std::string&) {}
