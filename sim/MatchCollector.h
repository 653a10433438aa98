#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include "sim/MatchResult.h"
#include "sim/SimOptions.h"
#include "sim/SimReport.h"

// Hands out the indices of a run's matches to the worker threads and counts finished matches into
// the report in index order, writing their narration as it goes. At most `window` matches are out
// ahead of the oldest one not yet counted, so the memory a run holds is bounded by its jobs, not by
// its match count: a worker asking for a match beyond the window waits until the oldest is counted.
class MatchCollector {
 public:
  // A collector for options.matches matches, at most window of them out at once.
  MatchCollector(const SimOptions& options, std::ostream& out, size_t window);

  // The next match to play, once it fits in the window; none when all are handed out.
  std::optional<uint64_t> Next();
  // Takes a finished match and counts in every match that is now complete in order.
  void Finish(MatchResult result);
  // The report of the matches counted so far.
  const SimReport& report() const { return report_; }

 private:
  SimReport report_;
  std::ostream& out_;
  const bool results_;  // write each match's result line
  const uint64_t first_;  // the index of the first match
  const uint64_t matches_;
  std::mutex mutex_;
  std::condition_variable room_;
  uint64_t next_ = 0;
  uint64_t released_ = 0;
  std::vector<std::optional<MatchResult>> done_;  // match i waits in slot i % window
};
