// How long a game that restarts in the middle of an online match takes to be back on the same board:
// two devices on the in-process server play a Ludo match for a while (the computer playing each
// device's own colour), then one device restarts again and again, each time from the splash through
// the menu to the board rebuilt from the room's kept records. The wall time is what the machine
// spends (the frames run as fast as they can); "game_s" is the game time the player waits, frames
// of 1/60 s included, fades and all.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/MachineAI.h"
#include "match/MatchColors.h"
#include "match/TurnCore.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "platform/OnlineServices.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;

void PlayOwnColour(Harness& h) {
  eng::OnlineServices* services = h.world().services();
  TurnCore* turn = TurnCore::OnBoard();
  if (!services || !turn || !services->rooms().isMasterClient() || MachineAI::MachineTurn()) return;
  if (turn->IsTurnOf == MultiPlayer::MineIs() && turn->allowDice) MachineAI::MachineTurn() = true;
}

bool Rebuilt(Harness& h) {
  Rejoin* rejoin = Rejoin::Of(h.world());
  return h.world().activeScene() == MatchColors::LudoScene && TurnCore::OnBoard() && rejoin &&
         !Rejoin::Rebuilding() && rejoin->replayed() > 0;
}

void BM_RestartBackOnTheBoard(benchmark::State& state) {
  net::InProcessServer::Settings settings = OnlineServers::InProcessSettings();
  settings.limits.resumeGrace = 60;
  auto devices = std::make_unique<OnlineDevices>(2, settings);
  OnlinePlayer::SearchTogether(*devices, MatchColors::Ludo);
  for (D d : {D::A, D::B}) devices->runUntil(d, [](Harness& h) { return TurnCore::OnBoard() != nullptr; }, 4);
  for (D d : {D::A, D::B}) devices->on(d, [](Harness&) { MachineAI::UnderMachine() = {MultiPlayer::MineIs()}; });
  for (double t = 0; t < state.range(0); t += devices->frameTime()) {
    devices->on(D::A, PlayOwnColour);
    devices->on(D::B, PlayOwnColour);
    devices->frames(1);
  }
  devices->on(D::A, [](Harness&) { MachineAI::UnderMachine().clear(); });
  double gameSeconds = 0;
  size_t replayed = 0;
  uint64_t seed = 100;
  for (auto _ : state) {
    devices->restart(D::B, ++seed);
    devices->on(D::B, [](Harness& h) { h.load(MatchColors::SplashScene); });
    int frames = 0;
    while (!devices->on(D::B, Rebuilt) && frames < 60 * 30) {
      devices->frames(1);
      ++frames;
    }
    gameSeconds += frames * devices->frameTime();
    replayed = devices->on(D::B, [](Harness& h) { return Rejoin::Of(h.world())->replayed(); });
  }
  state.counters["game_s"] = benchmark::Counter(gameSeconds / static_cast<double>(state.iterations()));
  state.counters["records"] = static_cast<double>(replayed);
}
// The match played for 60 s, 300 s and 900 s of game time before the restarts.
BENCHMARK(BM_RestartBackOnTheBoard)->Arg(60)->Arg(300)->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
