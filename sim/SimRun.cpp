#include "sim/SimRun.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sim/MatchRunner.h"

namespace {
// Hands out match indices and collects finished matches, releasing them in index order.
class Collector {
 public:
  Collector(const SimOptions& options, std::ostream& out)
      : report_(options), out_(out), done_(options.matches) {}

  // The next match to play, or none when all are handed out.
  std::optional<uint64_t> Next(uint64_t matches) {
    uint64_t i = next_++;
    return i < matches ? std::optional<uint64_t>(i) : std::nullopt;
  }
  // Takes a finished match and counts in every match that is now complete in order.
  void Finish(MatchResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t i = static_cast<size_t>(result.index);
    done_[i] = std::move(result);
    for (; released_ < done_.size() && done_[released_]; ++released_) {
      out_ << done_[released_]->narration;
      report_.Add(*done_[released_]);
      done_[released_].reset();
    }
  }
  SimReport& report() { return report_; }

 private:
  SimReport report_;
  std::ostream& out_;
  std::atomic<uint64_t> next_{0};
  std::mutex mutex_;
  std::vector<std::optional<MatchResult>> done_;
  size_t released_ = 0;
};
}  // namespace

SimReport SimRun::Run(const SimOptions& options, std::ostream& out) {
  Collector collector(options, out);
  auto worker = [&] {
    while (auto index = collector.Next(static_cast<uint64_t>(options.matches)))
      collector.Finish(MatchRunner::Play(options, *index));
  };
  int jobs = std::max(1, std::min(options.jobs, options.matches));
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(worker);
  worker();
  for (std::thread& t : threads) t.join();
  return collector.report();
}
