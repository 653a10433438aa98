#include "sim/MoveLedger.h"

namespace {
// True when a and b agree but for the finish marks of their ghutis: a board rebuilt ahead of the
// screen marks a ghuti that reached the end finished a moment before a board played live does.
bool SameButFinishMarks(BoardSnapshot a, BoardSnapshot b) {
  for (BoardSnapshot::Ghuti& g : a.ghutis) g.gotOver = false;
  for (BoardSnapshot::Ghuti& g : b.ghutis) g.gotOver = false;
  return a == b;
}
}  // namespace

void MoveLedger::Note(int device, BoardSnapshot board) {
  std::lock_guard<std::mutex> lock(mutex_);
  last_[static_cast<size_t>(device)] = board;
  waiting_[static_cast<size_t>(device)].push_back(std::move(board));
  ++noted_[static_cast<size_t>(device)];
  Compare();
}

void MoveLedger::Compare() {
  auto allNoted = [this] {
    for (int d = 0; d < devices_; ++d)
      if (waiting_[static_cast<size_t>(d)].empty()) return false;
    return true;
  };
  while (allNoted()) {
    for (int other = 1; other < devices_; ++other) {
      const BoardSnapshot& b = waiting_[static_cast<size_t>(other)].front();
      std::string d = BoardSnapshot::Difference(waiting_[0].front(), b);
      if (!d.empty()) Disagree("move " + std::to_string(compared_) + ": " + d, waiting_[0].front(), b, other);
    }
    for (int d = 0; d < devices_; ++d) waiting_[static_cast<size_t>(d)].pop_front();
    if (uncounted_ > 0)
      --uncounted_;
    else
      ++compared_;
  }
}

void MoveLedger::Rejoined(int device, BoardSnapshot board) {
  rejoined_.store(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& mine = waiting_[static_cast<size_t>(device)];
    if (!mine.empty()) {
      // This device is ahead of the others: the rebuilt board is its next move.
    } else {
      // The device furthest ahead noted every move this one missed (the others a part of them).
      size_t ahead = device == 0 ? 1 : 0;
      for (int d = 0; d < devices_; ++d)
        if (d != device && waiting_[static_cast<size_t>(d)].size() > waiting_[ahead].size())
          ahead = static_cast<size_t>(d);
      const auto& theirs = waiting_[ahead];
      const size_t count = theirs.size();
      size_t match = count;
      for (size_t i = count; i-- > 0 && match == count;)
        if (BoardSnapshot::Difference(theirs[i], board).empty()) match = i;
      for (size_t i = count; i-- > 0 && match == count;)
        if (SameButFinishMarks(theirs[i], board)) match = i;
      // The board this device rested on last before its restart (the others may have gone on from
      // it meanwhile): nothing new.
      auto& last = last_[static_cast<size_t>(device)];
      if (match == count && last && BoardSnapshot::Difference(*last, board).empty()) return;
      // The moves this device never rested on count as seen as the device ahead noted them, so that
      // the other devices' notes of them are still compared with each other, though not as agreed
      // moves; the rebuilt board is the move it equals, or the next one after all of them.
      for (size_t i = 0; i < match; ++i) mine.push_back(theirs[i]);
      noted_[static_cast<size_t>(device)] += match;
      uncounted_ += match;
      if (match < count) {
        mine.push_back(theirs[match]);
        ++noted_[static_cast<size_t>(device)];
        last = board;
        Compare();
        return;
      }
    }
  }
  Note(device, std::move(board));
}

std::string MoveLedger::disagreement() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return disagreement_;
}

size_t MoveLedger::agreed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return compared_;
}

size_t MoveLedger::noted(int device) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return noted_[static_cast<size_t>(device)];
}

void MoveLedger::NoteEnd(int device, BoardSnapshot board) {
  std::lock_guard<std::mutex> lock(mutex_);
  end_[static_cast<size_t>(device)] = std::move(board);
  for (int d = 0; d < devices_; ++d)
    if (!end_[static_cast<size_t>(d)]) return;
  for (int other = 1; other < devices_; ++other) {
    BoardSnapshot a = *end_[0], b = *end_[static_cast<size_t>(other)];
    a.turn = b.turn;
    a.face = b.face;
    std::string d = BoardSnapshot::Difference(a, b);
    if (!d.empty()) Disagree("the end: " + d, *end_[0], *end_[static_cast<size_t>(other)], other);
  }
}

void MoveLedger::Disagree(const std::string& what, const BoardSnapshot& a, const BoardSnapshot& b,
                          int other) {
  abandoned_.store(true);
  if (!disagreement_.empty()) return;
  disagreement_ =
      what + " (device 0: " + a.Describe() + "; device " + std::to_string(other) + ": " + b.Describe() + ")";
}
