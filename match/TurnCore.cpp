#include "match/TurnCore.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "audio/AllAudioSourceAndplay.h"
#include "ludo/CellHoldingInfo.h"
#include "ludo/CrowdMarkers.h"
#include "ludo/DiceFace.h"
#include "ludo/RollGate.h"
#include "ludo/WinnerList.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/ComputerSeats.h"
#include "online/MultiPlayer.h"
#include "online/TurnClock.h"
#include "online/TurnRecord.h"
#include "online/TurnReplay.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
bool contains(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

void playSfx(const std::string& name) {
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->playSfx(name);
}
}  // namespace

TurnCore* TurnCore::OnBoard() {
  return MatchContext::Current().board.get();
}

void TurnCore::RegisterOnBoard() {
  MatchContext::Current().board = this;
}

void TurnCore::TurnFrame() {
  const MatchContext& match = MatchContext::Current();
  const bool online = match.multiPlayer.IsMultiplayer;
  // Once the match is over this board sends nothing more, and the stream belongs to the device that
  // may already play the rematch. While a rejoining device replays the match's past, its own old
  // turns are not to be claimed either. A computer seat is claimed by the device that plays it.
  const bool rebuilding = match.multiPlayer.rebuilding;
  const WinnerList* results = online ? match.GetWinner.get() : nullptr;
  if (online && !rebuilding && !(results && results->GameOver) &&
      ((MultiPlayer::MineIs() == IsTurnOf && TurnClock::MayPlay(world(), IsTurnOf)) ||
       ComputerSeats::PlayedHere(IsTurnOf))) {
    if (eng::OnlineServices* services = world().services()) {
      eng::RoomService& rooms = services->rooms();
      // Only if the turn has not moved on in the room since this board last heard it: a request
      // held up by a stall must not take the role back from a device that played on meanwhile.
      if (rooms.room() && !rooms.isMasterClient()) rooms.setMasterClientIfCurrent(rooms.localActor());
    }
  }
  eng::Object* prompt = cahcha.get();
  if (!prompt) return;
  prompt->setActive(online
                        ? !rebuilding && allowDice && MultiPlayer::MineIs() == IsTurnOf &&
                              TurnClock::MayPlay(world(), IsTurnOf) && RollGate::HoldsTheStream(world())
                        : allowDice && !contains(match.machine.UnderMachine, IsTurnOf));
}

bool TurnCore::WaitsForPlayer() const {
  const TurnReplay* replay = Replay();
  return (allowDice || AllowedSelection) && !Shaking() && !(replay && replay->Waiting());
}

void TurnCore::DiceCheck(int) {
  if (RollGate::Refuses(world(), IsTurnOf, allowDice) || MatchContext::Current().multiPlayer.rebuilding) return;
  playSfx("Dice");
  allowDice = false;
  AllowedSelection = false;
  DestValue = DrawRoll();
  TurnClock::RollPlayed(world(), TurnClock::PlaysNow(world()), true);
  WriteRollRecord();
  ShowRoll();
  StartShake(false);
}

void TurnCore::PlayRoll(int roll) {
  allowDice = false;
  AllowedSelection = false;
  RollReplayed();
  DestValue = roll;
  ShowRoll();
  StartShake(true);
}

void TurnCore::StartShake(bool replayed) {
  const bool changeTurnNow = NoneStarted();
  if (crt.running()) stopRoutine(crt);
  crt = startRoutine(replayed ? Shake(changeTurnNow, true) : DiceShake(changeTurnNow));
  shake_ = crt;
}

eng::Routine TurnCore::DiceShake(bool ChangeTurnnow) {
  return Shake(ChangeTurnnow, false);
}

eng::Routine TurnCore::Shake(bool ChangeTurnnow, bool replayed) {
  const int rolled = DestValue;
  DiceFace::Shake(Dice.get());
  co_await eng::WaitSeconds{kShakeSeconds};
  const int roll = replayed ? rolled : DestValue;
  if (roll >= 1 && roll <= 6) DiceFace::Settle(Dice.get(), DiceFaces[static_cast<size_t>(roll - 1)]);
  shake_.reset();
  // A choice of this roll that came in while the dice still shook starts its move now.
  if (replayed && Replay() && Replay()->FaceShown()) co_return;
  if (ChangeTurnnow && roll != StartFace()) {
    co_await eng::WaitSeconds{kPassSeconds};
    ChangeTurn(true, false, false);
    co_return;
  }
  AllowedSelection = CanUseRoll();
  if (!AllowedSelection) {
    co_await eng::WaitSeconds{kPassSeconds};
    ChangeTurn(true, false, false);
    co_return;
  }
  UseRoll(replayed);
}

void TurnCore::SetTurnValue() {
  const std::vector<std::string>& colors = TurnColors();
  const std::vector<std::string>& blocked = TurnBlocked();
  int n = static_cast<int>(colors.size());
  // One full cycle at most: every colour but one is finished long before all are, and the bound
  // only keeps a board whose colours are all blocked from searching forever.
  for (int tries = 0; tries < n; ++tries) {
    val = val + 1 >= n ? 0 : val + 1;
    if (!contains(blocked, colors[static_cast<size_t>(val)])) return;
  }
}

void TurnCore::PassToNextColour() {
  TurnClock::TurnPasses(world(), IsTurnOf);
  SetTurnValue();
  const std::vector<std::string>& colors = TurnColors();
  if (val < static_cast<int>(colors.size())) IsTurnOf = colors[static_cast<size_t>(val)];
  if (SceneManagementGame::SceneManagement()) SceneManagementGame::SceneManagement()->IsTurnOf = IsTurnOf;
}

bool TurnCore::AfterTurnCheck() {
  const bool computer = ComputerInvolved() && contains(MachineAI::UnderMachine(), IsTurnOf);
  if (computer) MachineAI::MachineTurn() = true;
  SetActiveAllSafe();
  allowDice = true;
  FlushAlertAndCount();
  TurnClock::StepBegins(world());
  return computer;
}

void TurnCore::RearmReplica() {
  if (TurnReplay* replay = Replay()) replay->Rearm();
}

bool TurnCore::RecordsWanted() const {
  return static_cast<bool>(MultiPlayer::multiPlayer());
}

void TurnCore::SendRecord(const std::string& record) {
  if (!MultiPlayer::multiPlayer()) return;
  MultiPlayer::multiPlayer()->TurnRecordMade(TurnClock::PlaysNow(world()) ? TurnRecord::ClockPlayed(record)
                                                                          : record);
}

void TurnCore::SetDicePos(const std::string& color) {
  eng::Object* dice = Dice.get();
  auto pos = DicePos.find(color);
  if (dice && pos != DicePos.end()) dice->transform.position = pos->second;
}

void TurnCore::SetUpForSinglePlayer() {
  eng::World& w = world();
  for (const std::string& color : TurnColors()) {
    eng::Object* panel = w.find(color + "Panel");
    if (!panel) continue;
    if (eng::Object* name = panel->child(1)) {
      if (!name->text) name->text.emplace();
      name->text->text = SceneManagementGame::PlayerNames()[color];
    }
    auto image = SceneManagementGame::PlayerImage().find(color);
    eng::Object* avatar = panel->child(0);
    if (avatar && image != SceneManagementGame::PlayerImage().end() && image->second) {
      if (!avatar->image) avatar->image.emplace();
      avatar->image->sprite = *image->second;
    }
  }
}

void TurnCore::SetUpOnComputer() {
  if (contains(MachineAI::UnderMachine(), IsTurnOf)) MachineAI::MachineTurn() = true;
}

void TurnCore::turnOffMusic() {
  if (AllAudioSourceAndplay::instance()) AllAudioSourceAndplay::instance()->MusicControl("Music", 1, true);
}

void TurnCore::FlushAlertAndCount() {
  CrowdMarkers::Of(world()).Flush(world());
}

void TurnCore::SetActiveAllSafe() {
  cells_.ForEachHolding(world(), 1, LastCell(), [](CellHoldingInfo& cell) {
    for (const eng::ObjRef& g : cell.Ghutis)
      if (eng::Object* o = g.get()) o->setActive(true);
  });
}
