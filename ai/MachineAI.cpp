#include "ai/MachineAI.h"

#include <algorithm>
#include <array>

#include "ludo/CellHoldingInfo.h"
#include "ludo/CellLookup.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "ludo/RollGate.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "match/TurnCore.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

std::vector<std::string>& MachineAI::UnderMachine() {
  return MatchContext::Current().machine.UnderMachine;
}
MachineAI::RollRequest MachineAI::MachineTurn() {
  return RollRequest(MatchContext::Current().machine.MachineTurn);
}
bool& MachineAI::machineIsGiving() {
  return MatchContext::Current().machine.machineIsGiving;
}
std::vector<std::string>& MachineAI::HardMachine() {
  return MatchContext::Current().machine.HardMachine;
}

namespace {
// The board's computer player, for the calls that wake it.
struct MachineSeat {
  eng::CompRef<MachineAI> player;
};

constexpr int kLastRingCell = 52;
// Each colour's turn-in cell, in colour-index order: the last ring cell before its home column.
constexpr std::array<int, 4> kTurnIn{51, 38, 25, 12};

int cellNumber(const HoldingDatas& data) {
  return CellLookup::NumberOf(data.CurrentCell.get());
}

// True when cell holds exactly one ghuti, is not safe, and that ghuti is not of color.
bool loneRivalOn(const eng::Object* cell, const std::string& color) {
  if (!cell || cell->compareTag("Safe")) return false;
  auto* info = cell->getComponent<CellHoldingInfo>();
  if (!info || info->Ghutis.size() != 1) return false;
  const eng::ObjRef& other = info->Ghutis.front();
  return other && !other->compareTag(color);
}
}  // namespace

MachineAI::RollRequest& MachineAI::RollRequest::operator=(bool on) {
  flag_ = on;
  if (on) WakeUp();
  return *this;
}

void MachineAI::ChoiceAllowed() {
  WakeUp();
}

void MachineAI::PlayTurnNow(const std::string& colour) {
  eng::World* w = eng::World::current();
  TurnCore* turn = TurnCore::OnBoard();
  if (!w || !turn || turn->IsTurnOf != colour) return;
  if (turn->allowDice) {
    turn->DiceCheck(0);
    return;
  }
  MachineAI* player = w->context<MachineSeat>().player.get();
  DiceAndTurn* ludo = DiceAndTurn::turn().get();
  if (!player || !ludo || ludo != turn || !ludo->AllowedSelection) return;
  player->TurnIS = colour;
  player->SearchAboutThatCell();
}

void MachineAI::ChooseFor(const std::string& color) {
  eng::World* w = eng::World::current();
  MachineAI* player = w ? w->context<MachineSeat>().player.get() : nullptr;
  if (!player) return;
  player->TurnIS = color;
  player->checkNow = true;
  player->wake();
}

void MachineAI::WakeUp() {
  eng::World* w = eng::World::current();
  if (!w) return;
  if (MachineAI* player = w->context<MachineSeat>().player.get()) player->wake();
}

void MachineAI::Awake() {
  world().context<MachineSeat>().player = this;
}

void MachineAI::Update() {
  bool& rollRequested = MatchContext::Current().machine.MachineTurn;
  // Online the computer seat's roll waits until this device holds the room's stream.
  if (rollRequested && !RollGate::HoldsTheStream(world())) return;
  const std::string& game = SceneManagementGame::GameType();
  DiceAndTurn* ludo = game == MatchColors::Ludo ? DiceAndTurn::turn().get() : nullptr;
  if (ludo) {
    if (rollRequested) {
      rollRequested = false;
      ludo->DiceCheck(0);
      checkNow = true;
      TurnIS = ludo->IsTurnOf;
    }
    if (ludo->AllowedSelection && checkNow) {
      checkNow = false;
      SearchAboutThatCell();
    }
  }
  if (rollRequested && game == MatchColors::Snake && DiceAndTurnSnake::turn()) {
    rollRequested = false;
    DiceAndTurnSnake::turn()->DiceCheck(0);
  }
  // Nothing to do until a roll is requested or a roll allows a choice (both wake it).
  if (!rollRequested) sleep();
}

void MachineAI::SearchAboutThatCell() {
  ClearLists();
  int d = DiceAndTurn::turn() ? DiceAndTurn::turn()->DestValue : 0;
  // Nothing here retags a ghuti, so the world's own list is walked rather than a copy.
  for (eng::Object* ghuti : world().tagged(TurnIS)) {
    auto* data = ghuti->getComponent<HoldingDatas>();
    if (!data) continue;
    if (data->InBoard && data->AboutToRipe) {
      if (data->max - cellNumber(*data) >= d) GeneralList.push_back(ghuti->ref());
    } else if (data->InBoard) {
      GeneralList.push_back(ghuti->ref());
      getDtails(*ghuti);
    }
    if (d == 6 && !data->InBoard) SixList.push_back(ghuti->ref());
  }
  GiveTurn();
}

bool MachineAI::EntersHomeColumn(const std::string& color, int c, int d) {
  int index = MatchColors::IndexOf(color);
  if (index < 0) return false;
  int turnIn = kTurnIn[static_cast<size_t>(index)];
  // A ghuti after its turn-in cell is still on its way round before the wrap at "52"; from there
  // it cannot pass its turn-in cell with one roll (that would need c + d > turnIn + 52).
  return c <= turnIn && c + d > turnIn;
}

void MachineAI::getDtails(eng::Object& obj) {
  auto* data = obj.getComponent<HoldingDatas>();
  if (!data || !DiceAndTurn::turn()) return;
  eng::World& w = world();
  int c = cellNumber(*data);
  int d = DiceAndTurn::turn()->DestValue;
  int p = c + d;
  if (!cells_.Find(w, p)) return;
  const std::string& color = obj.tag();
  if (MatchColors::IndexOf(color) < 0) return;
  bool intoRoom = EntersHomeColumn(color, c, d);
  // The ring cell the move ends on; a move into the home column ends off the ring and is never
  // special (for Red that is the rule p <= 51).
  int q = p > kLastRingCell ? p - kLastRingCell : p;
  if (!intoRoom && loneRivalOn(cells_.Find(w, q), color)) SpecialList.push_back(obj.ref());
  eng::Object* here = data->CurrentCell.get();
  if (here && !here->compareTag("Safe")) WithoutStarList.push_back(obj.ref());
  if (intoRoom) CanGoInRoom.push_back(obj.ref());
}

eng::Object* MachineAI::Pick(const std::vector<eng::ObjRef>& list) {
  int i = world().random().range(0, static_cast<int>(list.size()));
  return list[static_cast<size_t>(i)].get();
}

void MachineAI::GiveTurn() {
  if (std::find(HardMachine().begin(), HardMachine().end(), TurnIS) != HardMachine().end()) {
    if (eng::Object* picked = HardPick()) HandOver(picked, "hard-");
    return;
  }
  // The room and without-star lists only ever hold ghutis on the board and off their home column,
  // so their first pick always stands.
  const std::array<std::pair<const std::vector<eng::ObjRef>*, const char*>, 5> lists{{
      {&SpecialList, "Special-"},
      {&CanGoInRoom, "Room-"},
      {&SixList, "Six-"},
      {&WithoutStarList, "without-"},
      {&GeneralList, "general-"},
  }};
  for (const auto& [list, word] : lists) {
    if (list->empty()) continue;
    HandOver(Pick(*list), word);
    return;
  }
}

void MachineAI::HandOver(eng::Object* picked, const std::string& word) {
  if (!picked || !DiceAndTurn::turn()) return;
  machineIsGiving() = true;
  showOnDevPanel(word + picked->name() + "-" + std::to_string(DiceAndTurn::turn()->DestValue));
  DiceAndTurn::turn()->GhutiSelected(*picked);
}

eng::Object* MachineAI::HardPick() {
  int color = MatchColors::IndexOf(TurnIS);
  if (color < 0 || !DiceAndTurn::turn() || !reader_.Read(world())) return nullptr;
  // The Hard player's own stream, seeded once from the board's random source.
  if (!hard_) {
    eng::RandomSource& source = world().random();
    uint64_t high = static_cast<uint64_t>(source.range(0, 1 << 30));
    uint64_t seed = high << 32 | static_cast<uint64_t>(source.range(0, 1 << 30));
    hard_.emplace(seed);
  }
  int k = hard_->Choose(reader_.position(), color, DiceAndTurn::turn()->DestValue);
  return k < 0 ? nullptr : reader_.Ghuti(color, k);
}

void MachineAI::showOnDevPanel(const std::string& data) {
  eng::Object* line = dconsoleText.get();
  if (!line) return;
  if (!line->text) line->text.emplace();
  line->text->text = data;
  eng::Object& copy = world().instantiate(*line, ContainerDconsole.get());
  copy.transform.scale = {1, 1, 1};
}

void MachineAI::openConsole() {
  if (eng::Object* console = Dconsole.get()) console->setActive(!console->activeSelf());
}

void MachineAI::ClearLists() {
  SpecialList.clear();
  CanGoInRoom.clear();
  SixList.clear();
  WithoutStarList.clear();
  GeneralList.clear();
}
