#include "sim/GroupMatchRunner.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "net/InProcessServer.h"
#include "net/InProcessServices.h"
#include "platform/SeededRandom.h"
#include "sim/MatchRunner.h"
#include "sim/MoveLedger.h"
#include "sim/OnlineDevice.h"

MatchResult GroupMatchRunner::Play(const SimOptions& options, uint64_t index) {
  net::InProcessServer::Settings settings;
  settings.seed = MatchRunner::MatchSeed(options.seed, index);
  settings.delay = options.delay;
  net::InProcessServer server(settings);
  const int count = options.devices;
  MoveLedger ledger(count);
  OnlineDevice::Over over{};
  // Every device is on the server before any steps, so all clocks start at zero.
  std::vector<std::unique_ptr<OnlineDevice>> devices;
  for (int d = 0; d < count; ++d)
    devices.push_back(std::make_unique<OnlineDevice>(options, index, settings.seed, d, server.connectDevice(),
                                                     ledger, over));
  std::vector<OnlineDevice::Outcome> outcomes(static_cast<size_t>(count));
  std::vector<bool> playing(static_cast<size_t>(count), true);
  // A match may have one device's game restart once, at a moment of its board drawn from the
  // match's seed; it rejoins the match and plays on.
  eng::SeededRandom draw(settings.seed ^ 0x5265'6a6f'696eULL);
  const bool restarts = options.restartChance > 0 && draw.range(0, 10000) < options.restartChance * 10000;
  const size_t restarter = static_cast<size_t>(draw.range(0, count));
  const double restartAt = 5 + draw.range(0, 400) * 0.1;
  bool restarted = false;
  for (auto& d : devices) d->Begin();
  for (bool any = true; any;) {
    any = false;
    for (size_t d = 0; d < devices.size(); ++d) {
      if (!playing[d]) continue;
      if (restarts && !restarted && d == restarter && devices[d]->boardTime() >= restartAt) {
        restarted = true;
        devices[d]->Restart(server.connectDevice(), MatchRunner::MatchSeed(settings.seed, 7 + d));
      }
      playing[d] = devices[d]->Step();
      if (!playing[d]) outcomes[d] = devices[d]->Finish();
      any = any || playing[d];
    }
  }

  MatchResult result;
  result.index = index;
  result.seed = settings.seed;
  const OnlineDevice::Outcome& told = outcomes[0];
  result.places = told.places;
  result.rolls = told.rolls;
  result.gameSeconds = told.gameSeconds;
  result.frames = told.frames;
  result.board = told.board.Digest();
  result.movesCompared = ledger.agreed();
  result.restarted = restarted;
  // Every device's idle spells count, and the longest any of its players waited.
  for (const OnlineDevice::Outcome& o : outcomes) {
    result.idleSpells += o.idleSpells;
    result.frozenSpells += o.frozenSpells;
    result.takenBack += o.takenBack;
    result.longestWait = std::max(result.longestWait, o.longestWait);
  }
  for (size_t d = 0; d < outcomes.size() && result.ok(); ++d) {
    const OnlineDevice::Outcome& o = outcomes[d];
    const std::string who = "device " + std::to_string(d);
    if (o.stuck && o.where == "on the board")
      result.stuck = true;
    else if (!o.where.empty())
      result.broken = "no match: " + who + " " + o.where;
  }
  if (result.ok() && !ledger.disagreement().empty())
    result.broken = "the boards disagree at " + ledger.disagreement();
  for (size_t d = 0; d < outcomes.size() && result.ok(); ++d) {
    const OnlineDevice::Outcome& o = outcomes[d];
    if (!o.broken.empty())
      result.broken = "device " + std::to_string(d) + ": " + o.broken;
    else if (o.places != told.places)
      result.broken = "finishing orders differ: " + MatchResult::Spaced(told.places) + " / " +
                      MatchResult::Spaced(o.places);
    else if (!ledger.rejoined() && ledger.noted(static_cast<int>(d)) != ledger.noted(0))
      result.broken = "devices 0 and " + std::to_string(d) + " saw " + std::to_string(ledger.noted(0)) +
                      " and " + std::to_string(ledger.noted(static_cast<int>(d))) + " moves";
  }
  result.narration = told.narration;
  if (options.verbose)
    result.narration += "online match " + std::to_string(index) + " of " + std::to_string(count) +
                        " devices " +
                        (result.stuck             ? "is stuck"
                         : !result.broken.empty() ? "fails: " + result.broken
                                                  : "ends: " + MatchResult::Spaced(result.places)) +
                        " (" + std::to_string(ledger.agreed()) + " moves agreed)\n";
  return result;
}
