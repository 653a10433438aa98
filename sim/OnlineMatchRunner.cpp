#include "sim/OnlineMatchRunner.h"

#include <array>
#include <atomic>
#include <thread>

#include "platform/InProcessHub.h"
#include "platform/InProcessServices.h"
#include "sim/CorePin.h"
#include "sim/MatchRunner.h"
#include "sim/MoveLedger.h"
#include "sim/OnlineDevice.h"

namespace {
std::string joined(const std::vector<std::string>& colours) {
  std::string s;
  for (const std::string& c : colours) s += (s.empty() ? "" : " ") + c;
  return s;
}
}  // namespace

MatchResult OnlineMatchRunner::Play(const SimOptions& options, uint64_t index, int core) {
  MatchResult result;
  result.index = index;
  result.seed = MatchRunner::MatchSeed(options.seed, index);

  eng::InProcessHub::Settings settings;
  settings.seed = result.seed;
  settings.delay = options.delay;
  eng::InProcessHub hub(settings);
  MoveLedger ledger;
  std::array<std::atomic<bool>, 2> over{};
  // Both devices are on the hub before either steps, so both clocks start at zero.
  OnlineDevice first(options, index, result.seed, 0, hub.connectDevice(), ledger, over);
  OnlineDevice second(options, index, result.seed, 1, hub.connectDevice(), ledger, over);
  OnlineDevice::Outcome b;
  std::thread other([&] {
    if (core >= 0) CorePin::PinThisThread(core);
    b = second.Play();
  });
  OnlineDevice::Outcome a = first.Play();
  other.join();

  result.places = a.places;
  result.rolls = a.rolls;
  result.gameSeconds = a.gameSeconds;
  result.frames = a.frames;
  result.movesCompared = ledger.agreed();
  std::string where = !a.where.empty()   ? "device 0 " + a.where
                      : !b.where.empty() ? "device 1 " + b.where
                                         : "";
  if (a.stuck && a.where == "on the board")
    result.stuck = true;
  else if (b.stuck && b.where == "on the board")
    result.stuck = true;
  else if (!where.empty())
    result.broken = "no match: " + where;
  else if (!ledger.disagreement().empty())
    result.broken = "the boards disagree at " + ledger.disagreement();
  else if (!a.broken.empty())
    result.broken = "device 0: " + a.broken;
  else if (!b.broken.empty())
    result.broken = "device 1: " + b.broken;
  else if (a.places != b.places)
    result.broken = "finishing orders differ: " + joined(a.places) + " / " + joined(b.places);
  else if (ledger.noted(0) != ledger.noted(1))
    result.broken = "the devices saw " + std::to_string(ledger.noted(0)) + " and " +
                    std::to_string(ledger.noted(1)) + " moves";
  else if (hub.counters().timeouts > 0)
    result.broken = "a device waited past the hub's wait limit";

  std::string end = result.stuck             ? "is stuck"
                    : !result.broken.empty() ? "fails: " + result.broken
                                             : "ends: " + joined(result.places);
  result.narration = a.narration;
  if (options.verbose)
    result.narration += "online match " + std::to_string(index) + " " + end + " (" +
                        std::to_string(ledger.agreed()) + " moves agreed)\n";
  return result;
}
