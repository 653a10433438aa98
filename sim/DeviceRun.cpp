#include "sim/DeviceRun.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "frontend/OnlineClient.h"
#include "net/NetServices.h"
#include "sim/MatchRunner.h"
#include "sim/MoveLedger.h"
#include "sim/ServerMatchRun.h"

namespace {
using Clock = std::chrono::steady_clock;

// Wall seconds (and as many game seconds as the pace makes of them) that a device stays in the room
// after the match ended on its board: far more than the opponent needs to replay the last move.
constexpr double kLinger = 10;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long sum(const std::array<long, 4>& rolls) {
  return rolls[0] + rolls[1] + rolls[2] + rolls[3];
}
}  // namespace

int DeviceRun::Run(const SimOptions& options, std::ostream& out, std::ostream& err) {
  MoveLedger ledger;
  OnlineDevice::Over over{};
  const size_t self = static_cast<size_t>(options.device);
  auto services = net::NetServices::create(
      ServerMatchRun::Client(options, frontend::OnlineClient::kAppId, frontend::OnlineClient::kAppVersion));
  OnlineDevice device(options, options.firstMatch, MatchRunner::MatchSeed(options.seed, options.firstMatch),
                      options.device, std::move(services), ledger, over);
  device.Begin();
  if (std::string refusal = device.RoomNameRefusal(); !refusal.empty()) {
    err << "--room: " << refusal << '\n';
    return 2;
  }

  const Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> endedAt;
  double endedGame = 0;
  for (;;) {
    const double ahead = device.time() - options.speed * since(start);
    if (ahead > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(std::min(ahead / options.speed, 0.01)));
      continue;
    }
    if (!device.Step()) break;
    if (!endedAt && over[self].load()) {
      endedAt = Clock::now();
      endedGame = device.time();
    }
    // This process holds no opponent: once the device has stayed its while, the opponent counts as
    // done too, and the device's next frame ends its part.
    if (endedAt && since(*endedAt) >= kLinger && device.time() - endedGame >= kLinger * options.speed)
      over[1 - self].store(true);
  }
  OnlineDevice::Outcome outcome = device.Finish();
  out << outcome.narration << ResultLine(options, outcome) << '\n';
  const std::string end = End(outcome);
  if (end == "over") return 0;
  err << "device " << options.device << ": "
      << (end == "left"     ? "the opponent left the match"
          : end == "broken" ? outcome.broken
                            : "stuck " + outcome.where)
      << '\n';
  return 1;
}

std::string DeviceRun::End(const OnlineDevice::Outcome& outcome) {
  if (!outcome.broken.empty()) return "broken";
  if (outcome.stuck || !outcome.over) return "stuck";
  return outcome.left.empty() ? "over" : "left";
}

std::string DeviceRun::ResultLine(const SimOptions& options, const OnlineDevice::Outcome& outcome) {
  std::string places;
  for (const std::string& c : outcome.places) places += (places.empty() ? "" : ",") + c;
  return "result game=" + options.game + " device=" + std::to_string(options.device) +
         " colour=" + (outcome.colour.empty() ? "-" : outcome.colour) + " end=" + End(outcome) +
         " places=" + (places.empty() ? "-" : places) + " moves=" + std::to_string(sum(outcome.rolls)) +
         " board=" + outcome.board.Digest();
}
