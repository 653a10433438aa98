#include "ai/MachineAI.h"

// Placeholder bodies until the computer player is in place.
thread_local std::vector<std::string> MachineAI::UnderMachine;
thread_local bool MachineAI::MachineTurn = false;
thread_local bool MachineAI::machineIsGiving = false;

void MachineAI::Update() {}
void MachineAI::SearchAboutThatCell() {}
void MachineAI::getDtails(eng::Object&) {}
void MachineAI::GiveTurn() {}
void MachineAI::showOnDevPanel(const std::string&) {}
void MachineAI::openConsole() {}
