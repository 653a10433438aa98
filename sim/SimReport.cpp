#include "sim/SimReport.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "match/MatchColors.h"

namespace {
std::string fixed(double value, int decimals) {
  char text[64];
  // snprintf stops at the buffer's size, so at most 63 characters are kept.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

const char* kPlaceNames[4] = {"1st", "2nd", "3rd", "4th"};
}  // namespace

void SimReport::Add(const MatchResult& result) {
  ++matches_;
  for (size_t place = 0; place < result.places.size() && place < 4; ++place) {
    int color = MatchColors::IndexOf(result.places[place]);
    if (color >= 0 && result.ok()) ++places_[static_cast<size_t>(color)][place];
  }
  for (size_t c = 0; c < 4; ++c) rolls_[c] += result.rolls[c];
  gameSeconds_ += result.gameSeconds;
  frames_ += result.frames;
  movesCompared_ += result.movesCompared;
  if (result.resumed) ++resumed_;
  if (result.departed) ++departed_;
  if (result.restarted) ++restarted_;
  idleSpells_ += result.idleSpells;
  frozenSpells_ += result.frozenSpells;
  takenBack_ += result.takenBack;
  // A match that failed may have kept a player waiting for ever; that says nothing of the clock.
  if (result.ok()) longestWait_ = std::max(longestWait_, result.longestWait);
  if (result.stuck)
    failures_.push_back("match " + std::to_string(result.index) + " (seed " + std::to_string(result.seed) +
                        ") did not end within " + fixed(options_.maxGameSeconds, 0) + " s of game time");
  else if (!result.broken.empty())
    failures_.push_back("match " + std::to_string(result.index) + " (seed " + std::to_string(result.seed) +
                        ") broke a rule at " + fixed(result.gameSeconds, 2) + " s: " + result.broken);
}

void SimReport::Print(std::ostream& out) const {
  double n = matches_ > 0 ? static_cast<double>(matches_) : 1;
  out << "ludo-sim: " << options_.game << ", " << options_.colors << " colours, " << matches_
      << " matches, seed " << options_.seed << ", dt " << fixed(options_.dt, 4) << " s";
  std::string hard;
  for (int i = 0; i < options_.colors; ++i)
    if (options_.strength[static_cast<size_t>(i)] == "hard")
      hard += (hard.empty() ? "" : " ") + MatchColors::All()[static_cast<size_t>(i)];
  if (!hard.empty() && options_.ludo()) out << ", hard: " << hard;
  if (options_.online && !options_.server.empty())
    out << ", online on two devices through " << options_.server << ", " << options_.clients
        << " clients at once";
  else if (options_.online)
    out << ", online on " << (options_.devices == 2 ? std::string("two") : std::to_string(options_.devices))
        << " devices"
        << (options_.computers ? " and " + std::to_string(options_.computers) + " computer seats" : "")
        << ", delay " << fixed(options_.delay, 3) << " s";
  out << '\n';
  out << "finishing places:\n  colour ";
  for (int p = 0; p < options_.colors; ++p) out << "  " << kPlaceNames[p];
  out << '\n';
  for (int c = 0; c < options_.colors; ++c) {
    std::string name = MatchColors::All()[static_cast<size_t>(c)];
    out << "  " << name << std::string(7 - name.size(), ' ');
    for (int p = 0; p < options_.colors; ++p) {
      std::string count = std::to_string(places_[static_cast<size_t>(c)][static_cast<size_t>(p)]);
      out << std::string(count.size() < 5 ? 5 - count.size() : 0, ' ') << count;
    }
    out << '\n';
  }
  long total = std::accumulate(rolls_.begin(), rolls_.end(), 0L);
  out << "rolls per match: " << fixed(static_cast<double>(total) / n, 2) << " (";
  for (int c = 0; c < options_.colors; ++c)
    out << (c ? ", " : "") << MatchColors::All()[static_cast<size_t>(c)] << ' '
        << fixed(static_cast<double>(rolls_[static_cast<size_t>(c)]) / n, 2);
  out << ")\n";
  out << "game time per match: " << fixed(gameSeconds_ / n, 1) << " s ("
      << fixed(static_cast<double>(frames_) / n, 0) << " frames)\n";
  if (options_.online && options_.server.empty())
    out << "moves compared per match: " << fixed(static_cast<double>(movesCompared_) / n, 1) << "\n";
  if (resumed_ || departed_)
    out << "matches with a connection cut: " << resumed_ << " resumed and played on, " << departed_
        << " where a player left for good and the other finished\n";
  if (restarted_)
    out << "matches where a device restarted mid-match and rejoined: " << restarted_ << '\n';
  if (options_.idleChance > 0)
    out << "idle players: " << idleSpells_ << " spells (" << frozenSpells_ << " with the device frozen, "
        << idleSpells_ - frozenSpells_
        << " with nobody tapping); the longest wait for a turn: " << fixed(longestWait_, 1)
        << " s of game time; boards rebuilt for a record the room did not take: " << takenBack_ << '\n';
  out << "failed matches: " << failures_.size() << '\n';
  for (const std::string& f : failures_) out << "  " << f << '\n';
}

// A wall time of zero gives a rate of 0; 100 matches in 8 seconds print as 12.5 matches/s. Runs
// through a server show threads in place of jobs.
void SimReport::PrintSpeed(std::ostream& out, double wallSeconds) const {
  double rate = wallSeconds > 0 ? static_cast<double>(matches_) / wallSeconds : 0;
  int jobs = options_.server.empty() ? options_.jobs : options_.threads;
  out << "speed: " << fixed(rate, 1) << " matches/s with " << jobs
      << (options_.server.empty() ? (jobs == 1 ? " job" : " jobs") : (jobs == 1 ? " thread" : " threads"))
      << " (" << fixed(wallSeconds, 2) << " s)\n";
}
