#include "sim/MatchCollector.h"

#include <algorithm>

MatchCollector::MatchCollector(const SimOptions& options, std::ostream& out, size_t window)
    : report_(options),
      out_(out),
      results_(options.results),
      first_(options.firstMatch),
      matches_(static_cast<uint64_t>(std::max(options.matches, 0))),
      done_(std::max<size_t>(window, 1)) {}

std::optional<uint64_t> MatchCollector::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (next_ >= matches_) return std::nullopt;
  const uint64_t i = next_++;
  // The oldest match not counted is always being played (it is inside the window), so this wait ends.
  room_.wait(lock, [&] { return i < released_ + done_.size(); });
  return first_ + i;
}

void MatchCollector::Finish(MatchResult result) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_[(result.index - first_) % done_.size()] = std::move(result);
  bool released = false;
  while (released_ < matches_) {
    std::optional<MatchResult>& slot = done_[released_ % done_.size()];
    if (!slot) break;
    out_ << slot->narration;
    if (results_) out_ << slot->Line() << "\n";
    report_.Add(*slot);
    slot.reset();
    ++released_;
    released = true;
  }
  if (released) room_.notify_all();
}
