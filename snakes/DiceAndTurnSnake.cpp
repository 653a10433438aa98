#include "snakes/DiceAndTurnSnake.h"

// Placeholder bodies until the snakes-and-ladders rules are in place.
thread_local eng::CompRef<DiceAndTurnSnake> DiceAndTurnSnake::turn;
thread_local std::vector<std::string> DiceAndTurnSnake::colors;
thread_local std::vector<std::string> DiceAndTurnSnake::blockedColors;
thread_local bool DiceAndTurnSnake::MachineInvolved = false;

void DiceAndTurnSnake::Awake() { turn = this; }
void DiceAndTurnSnake::Start() {}
void DiceAndTurnSnake::Update() {}
void DiceAndTurnSnake::DiceCheck(int) {}
eng::Routine DiceAndTurnSnake::DiceShake(bool) { co_return; }
void DiceAndTurnSnake::DefaultMove() {}
eng::Routine DiceAndTurnSnake::CheckIt() { co_return; }
void DiceAndTurnSnake::ChangeTurn(bool, bool, bool) {}
void DiceAndTurnSnake::SetTurnValue() {}
void DiceAndTurnSnake::SetDicePos(const std::string&) {}
void DiceAndTurnSnake::SetActiveAllSafe() {}
void DiceAndTurnSnake::FlushAlertAndCount() {}
void DiceAndTurnSnake::SetUpForSinglePlayer() {}
void DiceAndTurnSnake::SetUpOnComputer() {}
void DiceAndTurnSnake::turnOffMusic() {}
