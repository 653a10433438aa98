/*
 * Runs one two-device match in a single thread and turns what the devices saw into a verdict. Play
 * builds the server, the ledger and the two devices, starts both on the menu and gives each a
 * frame in turn until neither has more to do, collecting an outcome as each one ends. Judge then
 * weighs the two outcomes against the ledger that both devices wrote to. It keeps no state of its
 * own, so matches played over a real server can be judged by it too.
 */
#include "sim/OnlineMatchRunner.h"

#include <array>
#include <atomic>

#include "net/InProcessServer.h"
#include "net/InProcessServices.h"
#include "platform/SeededRandom.h"
#include "sim/MatchRunner.h"
#include "sim/MoveLedger.h"
#include "sim/OnlineDevice.h"

MatchResult OnlineMatchRunner::Play(const SimOptions& options, uint64_t index) {
  net::InProcessServer::Settings settings;
  settings.seed = MatchRunner::MatchSeed(options.seed, index);
  settings.delay = options.delay;
  // The server, ledger and flags are declared before the devices, so they are destroyed after
  // them; the devices hold references to the ledger and the flags throughout.
  net::InProcessServer server(settings);
  MoveLedger ledger;
  OnlineDevice::Over over{};
  // Both devices are on the server before either steps, so both clocks start at zero.
  OnlineDevice first(options, index, settings.seed, 0, server.connectDevice(), ledger, over);
  OnlineDevice second(options, index, settings.seed, 1, server.connectDevice(), ledger, over);
  // The two worlds step in turn on this thread, the first device first in every round; a device
  // that is done leaves the match (its world goes, and with it its connection) at once.
  OnlineDevice* devices[2] = {&first, &second};
  OnlineDevice::Outcome outcomes[2];
  bool playing[2] = {true, true};
  // A match may have one device's game restart once, at a moment of its board drawn from the
  // match's seed; it rejoins the match and plays on.
  eng::SeededRandom draw(settings.seed ^ 0x5265'6a6f'696eULL);
  const bool restarts = options.restartChance > 0 && draw.range(0, 10000) < options.restartChance * 10000;
  const int restarter = draw.range(0, 2);
  // In game seconds on the board, in steps of a tenth: a draw of 100 gives 15.
  const double restartAt = 5 + draw.range(0, 400) * 0.1;
  bool restarted = false;
  for (OnlineDevice* d : devices) d->Begin();
  while (playing[0] || playing[1]) {
    for (int d = 0; d < 2; ++d) {
      if (!playing[d]) continue;
      // The board time is 0 off the board, so a restart cannot fall in the menu. A match that ends
      // before the drawn moment has none.
      if (restarts && !restarted && d == restarter && devices[d]->boardTime() >= restartAt) {
        restarted = true;
        // The new world gets a fresh connection and another seed, derived with 7 for device 0 and
        // 8 for device 1.
        devices[d]->Restart(server.connectDevice(), MatchRunner::MatchSeed(settings.seed, 7 + d));
      }
      playing[d] = devices[d]->Step();
      if (!playing[d]) outcomes[d] = devices[d]->Finish();
    }
  }
  MatchResult result = Judge(options, index, outcomes[0], outcomes[1], ledger);
  // Tells whether the restart took place, not whether it was drawn.
  result.restarted = restarted;
  return result;
}

MatchResult OnlineMatchRunner::Judge(const SimOptions& options, uint64_t index,
                                     const OnlineDevice::Outcome& a, const OnlineDevice::Outcome& b,
                                     const MoveLedger& ledger, int departed) {
  MatchResult result;
  result.index = index;
  result.seed = MatchRunner::MatchSeed(options.seed, index);
  // After a departure the one who stayed tells the match.
  const OnlineDevice::Outcome& told = departed == 0 ? b : a;
  result.places = told.places;
  result.rolls = told.rolls;
  result.gameSeconds = told.gameSeconds;
  result.frames = told.frames;
  result.board = told.board.Digest();
  result.movesCompared = ledger.agreed();
  result.departed = departed >= 0;
  // These totals take in both devices, a departed one included.
  result.idleSpells = a.idleSpells + b.idleSpells;
  result.frozenSpells = a.frozenSpells + b.frozenSpells;
  result.takenBack = a.takenBack + b.takenBack;
  result.longestWait = std::max(a.longestWait, b.longestWait);
  std::string where;
  // A departed device's reason for stopping is left out, since its early end is expected. With
  // both present the text reads "device 0 ...; device 1 ...".
  if (!a.where.empty() && departed != 0) where = "device 0 " + a.where;
  if (!b.where.empty() && departed != 1) where += (where.empty() ? "" : "; ") + ("device 1 " + b.where);
  // The first case that holds decides, so a stuck board hides a disagreement. Stuck counts only on
  // the board; a device held up elsewhere falls through to "no match". A rule broken on a departed
  // device's board still fails the match. Finishing orders are compared only when nobody left, and
  // move counts only when, besides, no server was named and no device rejoined.
  if (a.stuck && a.where == "on the board" && departed != 0)
    result.stuck = true;
  else if (b.stuck && b.where == "on the board" && departed != 1)
    result.stuck = true;
  else if (!where.empty())
    result.broken = "no match: " + where;
  else if (!ledger.disagreement().empty())
    result.broken = "the boards disagree at " + ledger.disagreement();
  else if (!a.broken.empty())
    result.broken = "device 0: " + a.broken;
  else if (!b.broken.empty())
    result.broken = "device 1: " + b.broken;
  else if (departed >= 0 && !told.over)
    result.broken = "device " + std::to_string(1 - departed) + " did not finish after its opponent left";
  else if (departed < 0 && a.places != b.places)
    result.broken =
        "finishing orders differ: " + MatchResult::Spaced(a.places) + " / " + MatchResult::Spaced(b.places);
  else if (departed < 0 && options.server.empty() && !ledger.rejoined() && ledger.noted(0) != ledger.noted(1))
    result.broken = "the devices saw " + std::to_string(ledger.noted(0)) + " and " +
                    std::to_string(ledger.noted(1)) + " moves";

  // Used only in the verbose line below.
  std::string end = result.stuck             ? "is stuck"
                    : !result.broken.empty() ? "fails: " + result.broken
                                             : "ends: " + MatchResult::Spaced(result.places);
  result.narration = told.narration;
  if (options.verbose)
    result.narration += "online match " + std::to_string(index) +
                        (result.departed ? " (a player left) " : " ") + end + " (" +
                        std::to_string(ledger.agreed()) + " moves agreed)\n";
  return result;
}
