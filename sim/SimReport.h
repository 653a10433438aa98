#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "sim/MatchResult.h"
#include "sim/SimOptions.h"

// The summary of a simulator run: how often each colour finished in each place, the mean rolls per
// match in all and per colour, the mean game time per match, and every match that got stuck or
// broke a rule. It depends only on the matches played, never on how they were shared out.
class SimReport {
 public:
  explicit SimReport(const SimOptions& options) : options_(options) {}

  // Counts one match in.
  void Add(const MatchResult& result);
  // Matches that got stuck or broke a rule.
  size_t failures() const { return failures_.size(); }
  // Matches counted.
  long matches() const { return matches_; }
  // Prints the summary (without the speed line).
  void Print(std::ostream& out) const;
  // Prints the speed line: matches per second over wallSeconds with the run's jobs.
  void PrintSpeed(std::ostream& out, double wallSeconds) const;

 private:
  SimOptions options_;
  long matches_ = 0;
  std::array<std::array<long, 4>, 4> places_{};  // [colour index][place - 1]
  std::array<long, 4> rolls_{};
  double gameSeconds_ = 0;
  uint64_t frames_ = 0;
  uint64_t movesCompared_ = 0;
  long resumed_ = 0, departed_ = 0, restarted_ = 0;
  long idleSpells_ = 0, frozenSpells_ = 0;  // online: spells in which a player went idle
  long takenBack_ = 0;                      // online: boards rebuilt for a record the room did not take
  double longestWait_ = 0;                  // online: the longest wait of a player for his turn
  std::vector<std::string> failures_;
};
