#include "sim/SimRun.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "sim/GroupMatchRunner.h"
#include "sim/MatchCollector.h"
#include "sim/MatchRunner.h"
#include "sim/OnlineMatchRunner.h"
#include "sim/ServerMatchRun.h"

namespace {
// Matches each job may have out ahead of the oldest one not yet counted.
constexpr size_t kMatchesAheadPerJob = 4;
}  // namespace

SimReport SimRun::Run(const SimOptions& options, std::ostream& out) {
  if (options.online && !options.server.empty()) return ServerMatchRun::Run(options, out);
  int jobs = std::max(1, std::min(options.jobs, options.matches));
  MatchCollector collector(options, out, kMatchesAheadPerJob * static_cast<size_t>(jobs));
  // Each job plays its matches on its own thread, both devices of an online match in turn.
  auto worker = [&](int) {
    while (auto index = collector.Next())
      collector.Finish(!options.online   ? MatchRunner::Play(options, *index)
                       : options.group() ? GroupMatchRunner::Play(options, *index)
                                         : OnlineMatchRunner::Play(options, *index));
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(worker, j);
  worker(0);
  for (std::thread& t : threads) t.join();
  return collector.report();
}
