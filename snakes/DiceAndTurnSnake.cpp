#include "snakes/DiceAndTurnSnake.h"

#include <algorithm>
#include <cstdlib>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CutOff.h"
#include "ludo/HoldingDatas.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "online/ReplicaSnake.h"
#include "online/TurnRecord.h"
#include "platform/World.h"

eng::CompRef<DiceAndTurnSnake>& DiceAndTurnSnake::turn() {
  return MatchContext::Current().snake.turn;
}
std::vector<std::string>& DiceAndTurnSnake::colors() {
  return MatchContext::Current().snake.colors;
}
std::vector<std::string>& DiceAndTurnSnake::blockedColors() {
  return MatchContext::Current().snake.blockedColors;
}
bool& DiceAndTurnSnake::MachineInvolved() {
  return MatchContext::Current().snake.MachineInvolved;
}

namespace {
constexpr int kLastCell = 100;
// At 60 frames a second one step lasts 12 frames, so a roll of 6 walks for 72 frames, or 1.2 s.
constexpr float kStepSeconds = 0.2f;
constexpr float kWalkSpeed = 20;
// Frame times add up in single precision; this keeps twelve 1/60 s frames a full 0.2 s step.
constexpr float kStepSlack = 1e-5f;

void playSfx(const std::string& name) {
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->playSfx(name);
}

// Gives null for a missing cell as well as for a cell without the component, so callers can pass
// the result of Cell straight in.
CellHoldingInfo* holding(eng::Object* cell) {
  return cell ? cell->getComponent<CellHoldingInfo>() : nullptr;
}

void removeFrom(eng::Object* cell, eng::Object& ghuti) {
  if (CellHoldingInfo* info = holding(cell)) info->Ghutis.remove(ghuti);
}

void appendTo(eng::Object* cell, eng::Object& ghuti) {
  if (CellHoldingInfo* info = holding(cell)) info->Ghutis.push_back(ghuti.ref());
}
}  // namespace

void DiceAndTurnSnake::Awake() {
  DicePos = {{"Red", {-78.6f, -364.4f, 0}},
             {"Blue", {63.9f, -364.4f, 0}},
             {"Yellow", {63.9f, 307.9f, 0}},
             {"Green", {-78.6f, 307.9f, 0}}};
  turn() = this;
  RegisterOnBoard();
  const auto& all = MatchColors::All();
  for (size_t i = 0; i < all.size(); ++i) GhutiHolders[all[i]] = ghutisInstances[i];
  blockedColors().clear();
}

void DiceAndTurnSnake::Start() {
  eng::World& w = world();
  eng::Object* start = Cell(1);
  for (const std::string& color : colors()) {
    eng::Object* templ = GhutiHolders[color].get();
    if (!templ) continue;
    eng::Object& ghuti = w.instantiate(*templ, GhutiPos.get());
    ghuti.transform.position = {0, 0, 0};
    ghuti.transform.scale = {1, 1, 1};
    if (auto* data = ghuti.getComponent<HoldingDatas>()) data->CurrentCell = start;
    appendTo(start, ghuti);
  }
  IsTurnOf = colors().empty() ? std::string() : colors().front();
  if (SceneManagementGame::SceneManagement()) {
    SceneManagementGame::SceneManagement()->IsTurnOf = IsTurnOf;
    SceneManagementGame::SceneManagement()->Canvas = Canvas;
  }
  SetDicePos(IsTurnOf);
  if (MultiPlayer::IsMultiplayer()) {
    if (MultiPlayer::multiPlayer()) MultiPlayer::multiPlayer()->SetupPeople();
  } else {
    SetUpForSinglePlayer();
  }
  if (MachineInvolved()) SetUpOnComputer();
  invoke(0, [this] { turnOffMusic(); });
}

void DiceAndTurnSnake::Update() {
  TurnFrame();
}

int DiceAndTurnSnake::DrawRoll() {
  return world().random().range(1, 7);
}

void DiceAndTurnSnake::WriteRollRecord() {
  sendAbleDest = DestValue;
  int number = TurnRecord::DrawNumber(world().random());
  std::string letter = TurnRecord::NextLetter(AvoidCongesstion);
  if (RecordsWanted()) SendRecord(TurnRecord::SnakesRoll(sendAbleDest, letter, number));
}

// Goes by the InBoard flag that CheckIt sets, not by the cell, and is also true when the colour
// has no ghuti.
bool DiceAndTurnSnake::NoneOnBoard() const {
  for (eng::Object* ghuti : world().tagged(IsTurnOf)) {
    auto* data = ghuti->getComponent<HoldingDatas>();
    if (data && data->InBoard) return false;
  }
  return true;
}

bool DiceAndTurnSnake::RollUsable() const {
  bool usable = false;
  for (eng::Object* ghuti : world().tagged(IsTurnOf)) {
    auto* data = ghuti->getComponent<HoldingDatas>();
    if (!data) continue;
    // The roll must fit in the cells left: if max is 100, a ghuti on 97 can use a 3 but not a 4.
    if (data->max - CellNumber(*ghuti) >= DestValue) usable = true;
    if (!data->InBoard && DestValue == 1) usable = true;
  }
  return usable;
}

void DiceAndTurnSnake::UseRoll(bool) {
  DefaultMove();
}

TurnReplay* DiceAndTurnSnake::Replay() const {
  return ReplicaSnake::replica().get();
}

int DiceAndTurnSnake::LastCell() const {
  return kLastCell;
}

void DiceAndTurnSnake::DefaultMove() {
  _GlobalSelected = world().findWithTag(IsTurnOf);
  stopRoutine(crt);
  crt = startRoutine(CheckIt());
}

eng::Routine DiceAndTurnSnake::CheckIt() {
  eng::ObjRef g = _GlobalSelected;
  auto* data = g ? g->getComponent<HoldingDatas>() : nullptr;
  if (!data) co_return;
  eng::ObjRef target = Cell(CellNumber(*g) + 1);
  if (!target) {
    ChangeTurn(false, false, false);
    co_return;
  }
  data->InBoard = true;
  removeFrom(data->CurrentCell.get(), *g);
  data->CurrentCell = target;
  float clock = 0;
  for (int steps = 0; steps < DestValue;) {
    co_await eng::NextFrame{};
    if (!g) co_return;
    float dt = world().deltaTime();
    g->setWorldPosition(eng::approach(g->worldPosition(), target->worldPosition(), kWalkSpeed * dt));
    clock += dt;
    if (clock + kStepSlack < kStepSeconds) continue;
    clock = 0;
    data->CurrentCell = target;
    ++steps;
    if (steps < DestValue) target = Cell(CellNumber(*g) + 1);
    if (!target) break;
  }
  appendTo(data->CurrentCell.get(), *g);
  RearmReplica();
  if (CutOff::cut())
    CutOff::cut()->SnakeMouthOrLadder(*g);
  else
    ChangeTurn(false, false, false);
}

void DiceAndTurnSnake::ChangeTurn(bool, bool, bool) {
  PassToNextColour();
  SetDicePos(IsTurnOf);
  DestValue = 0;
  RearmReplica();
  if (AfterTurnCheck()) world().log().write("Now it is machine turn");
  playSfx("Btn");
}
eng::Object* DiceAndTurnSnake::Cell(int n) const {
  return cells_.Find(world(), n);
}

// The cell's name is its number; a name that does not begin with a number also gives 0, just like
// a missing cell.
int DiceAndTurnSnake::CellNumber(const eng::Object& ghuti) {
  auto* data = ghuti.getComponent<HoldingDatas>();
  eng::Object* cell = data ? data->CurrentCell.get() : nullptr;
  if (!cell) return 0;
  return std::atoi(cell->name().c_str());
}
