#include "ludo/CutOff.h"

// Placeholder bodies until captures and jumps are in place.
thread_local eng::CompRef<CutOff> CutOff::cut;

void CutOff::Awake() { cut = this; }
void CutOff::Update() {}
void CutOff::CutItOff(eng::Object&) {}
void CutOff::SentItBack() {}
void CutOff::stopAllow() {}
void CutOff::SnakeMouthOrLadder(eng::Object&) {}
