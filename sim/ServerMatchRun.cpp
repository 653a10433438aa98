#include "sim/ServerMatchRun.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/NetServices.h"
#include "platform/SeededRandom.h"
#include "sim/HostileClient.h"
#include "sim/MatchRunner.h"
#include "sim/MoveLedger.h"
#include "sim/OnlineDevice.h"
#include "sim/OnlineMatchRunner.h"

namespace {
using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What befalls one match's connections.
enum class Fault { None, Resumes, Gone };

// One match under way: its two devices, their ledger, and the cut it is due.
struct Match {
  uint64_t index = 0;
  MoveLedger ledger;
  OnlineDevice::Over over{};
  std::array<std::unique_ptr<OnlineDevice>, 2> devices;
  std::array<net::NetServices*, 2> net{};
  std::array<bool, 2> done{};
  std::array<OnlineDevice::Outcome, 2> outcomes;
  Clock::time_point started;
  Fault fault = Fault::None;
  int cutDevice = 0;
  long cutAtRoll = 0;
  bool cutDone = false;
};

// The run's shared parts: the match counter, the report and the clock.
class Run {
 public:
  Run(const SimOptions& options, std::ostream& out) : options_(options), out_(out), report_(options) {
    start_ = Clock::now();
  }

  // The next match's index, or none once the count is played or the time is up.
  std::optional<uint64_t> next() {
    if (options_.runTime > 0 && since(start_) >= options_.runTime) return std::nullopt;
    uint64_t i = next_.fetch_add(1);
    if (i >= static_cast<uint64_t>(options_.matches)) return std::nullopt;
    return options_.firstMatch + i;
  }
  // True once the matches under way have had their time.
  bool pastDrain() const {
    return options_.runTime > 0 && since(start_) >= options_.runTime + options_.drainTime;
  }

  void finish(const MatchResult& result) {
    std::lock_guard<std::mutex> lock(mutex_);
    report_.Add(result);
    out_ << result.narration;
  }
  SimReport report() {
    std::lock_guard<std::mutex> lock(mutex_);
    return report_;
  }

  // The network client's settings for a device of match index.
  net::ClientSettings client(uint64_t index) const {
    std::string app =
        "ludo-sim-" + options_.game + "-" + std::to_string(options_.seed) + "-" + std::to_string(index);
    return ServerMatchRun::Client(options_, app, "1");
  }

  const SimOptions& options_;

 private:
  std::ostream& out_;
  SimReport report_;
  std::mutex mutex_;
  std::atomic<uint64_t> next_{0};
  Clock::time_point start_;
};

std::unique_ptr<Match> startMatch(Run& run, uint64_t index) {
  const SimOptions& o = run.options_;
  auto m = std::make_unique<Match>();
  m->index = index;
  uint64_t seed = MatchRunner::MatchSeed(o.seed, index);
  // The fault is drawn from a source of the match's own, apart from the game's draws.
  eng::SeededRandom draw(MatchRunner::MatchSeed(seed, 99));
  if (o.cutShare > 0 && draw.range(0, 9999) < static_cast<int>(o.cutShare * 10000)) {
    m->fault = draw.range(0, 9999) < static_cast<int>(o.goneShare * 10000) ? Fault::Gone : Fault::Resumes;
    m->cutDevice = draw.range(0, 1);
    m->cutAtRoll = draw.range(4, 30);
  }
  for (int d = 0; d < 2; ++d) {
    auto services = net::NetServices::create(run.client(index));
    m->net[static_cast<size_t>(d)] = services.get();
    m->devices[static_cast<size_t>(d)] =
        std::make_unique<OnlineDevice>(o, index, seed, d, std::move(services), m->ledger, m->over);
  }
  // The second device searches once the first one waits in its room.
  OnlineDevice& first = *m->devices[0];
  m->devices[1]->setSearchGate([&first] { return first.inRoom(); });
  for (auto& d : m->devices) d->Begin();
  m->started = Clock::now();
  return m;
}

// Steps the match's devices that are due; true when any frame ran.
bool stepMatch(Run& run, Match& m) {
  const SimOptions& o = run.options_;
  const double due = o.speed * since(m.started);
  bool stepped = false;
  for (size_t d = 0; d < 2; ++d) {
    if (m.done[d]) continue;
    OnlineDevice& dev = *m.devices[d];
    if (dev.time() > due) continue;
    stepped = true;
    if (!dev.Step()) m.done[d] = true;
  }
  if (m.fault != Fault::None && !m.cutDone) {
    const size_t d = static_cast<size_t>(m.cutDevice);
    OnlineDevice& dev = *m.devices[d];
    if (!m.done[d] && dev.onBoard() && dev.rollsSeen() >= m.cutAtRoll) {
      m.cutDone = true;
      net::NetServices* net = m.net[d];
      dev.RunInside([net] { net->cutConnection(); });
      if (m.fault == Fault::Gone) {
        dev.Vanish();
        m.done[d] = true;
      }
    }
  }
  return stepped;
}

MatchResult finishMatch(Run& run, Match& m, bool cutShort) {
  if (cutShort && !(m.done[0] && m.done[1])) m.ledger.Abandon();
  for (size_t d = 0; d < 2; ++d) m.outcomes[d] = m.devices[d]->Finish();
  const bool gone = m.fault == Fault::Gone && m.cutDone;
  MatchResult r = OnlineMatchRunner::Judge(run.options_, m.index, m.outcomes[0], m.outcomes[1], m.ledger,
                                           gone ? m.cutDevice : -1);
  r.resumed = m.fault == Fault::Resumes && m.cutDone;
  if (cutShort && r.ok()) r.broken = "still under way when the run's time was up";
  return r;
}

// One thread's share: slots matches, each replaced by a new one when it ends.
void worker(Run& run, size_t slots) {
  std::vector<std::unique_ptr<Match>> matches(slots);
  bool starting = true;
  for (;;) {
    bool busy = false, stepped = false;
    const bool cutShort = run.pastDrain();
    for (auto& m : matches) {
      if (!m && starting && !cutShort) {
        if (auto index = run.next())
          m = startMatch(run, *index);
        else
          starting = false;
      }
      if (!m) continue;
      busy = true;
      if (!cutShort) stepped |= stepMatch(run, *m);
      if (cutShort || (m->done[0] && m->done[1])) {
        run.finish(finishMatch(run, *m, cutShort));
        m.reset();
      }
    }
    // Once the run's time is up no match starts any more, however many were asked for.
    if (!busy && (!starting || cutShort)) break;
    if (!stepped) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}
}  // namespace

SimReport ServerMatchRun::Run(const SimOptions& options, std::ostream& out) {
  ::Run run(options, out);
  const size_t matchesAtOnce = static_cast<size_t>(std::max(1, options.clients / 2));
  const size_t threads = std::min(matchesAtOnce, static_cast<size_t>(std::max(1, options.threads)));
  std::unique_ptr<HostileClient> hostile;
  if (options.hostile) hostile = std::make_unique<HostileClient>(options.server);
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) {
    size_t slots = matchesAtOnce / threads + (t < matchesAtOnce % threads ? 1 : 0);
    pool.emplace_back(worker, std::ref(run), slots);
  }
  for (std::thread& t : pool) t.join();
  if (hostile) out << hostile->Stop() << '\n';
  return run.report();
}

net::ClientSettings ServerMatchRun::Client(const SimOptions& options, const std::string& app,
                                           const std::string& version) {
  net::ClientSettings s;
  s.server = options.server;
  s.service = {app, app, version, ""};
  const double k = std::max(1.0, options.speed);
  s.connectTimeout *= k;
  s.retryInterval *= k;
  s.pingAfter *= k;
  s.deadAfter *= k;
  s.partingTime *= k;
  s.clockRate = k;  // the server's rate limits count wall seconds
  return s;
}
