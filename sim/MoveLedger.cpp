/*
 * Lines up the boards noted by a match's devices and compares them round by round. Each device has
 * a queue; once no queue is empty, the front entries are compared, dropped and counted as one
 * round. A device that rejoins first brings the queues into line and then notes its board as
 * usual, unless that board is already accounted for. One mutex guards the queues and counts, and
 * Disagree expects its caller to hold it.
 */
#include "sim/MoveLedger.h"

void MoveLedger::Note(int device, BoardSnapshot board) {
  std::lock_guard<std::mutex> lock(mutex_);
  last_[static_cast<size_t>(device)] = board;
  waiting_[static_cast<size_t>(device)].push_back(std::move(board));
  ++noted_[static_cast<size_t>(device)];
  auto allNoted = [this] {
    for (int d = 0; d < devices_; ++d)
      if (waiting_[static_cast<size_t>(d)].empty()) return false;
    return true;
  };
  // A loop, since a rejoin in a group can complete several rounds at once: two skipped moves and a
  // board, against three boards waiting from every other device, make three.
  while (allNoted()) {
    // Each board is compared with device 0's, or with the first one noted when device 0 skipped it.
    int first = 0;
    while (first < devices_ && !waiting_[static_cast<size_t>(first)].front()) ++first;
    // When every device skipped this move, first equals devices_ and nothing is compared, yet the
    // round is still dropped and counted.
    for (int other = first + 1; other < devices_; ++other) {
      const auto& a = waiting_[static_cast<size_t>(first)].front();
      const auto& b = waiting_[static_cast<size_t>(other)].front();
      if (!b) continue;
      std::string d = BoardSnapshot::Difference(*a, *b);
      if (!d.empty()) Disagree("move " + std::to_string(compared_) + ": " + d, *a, *b, other);
    }
    for (int d = 0; d < devices_; ++d) waiting_[static_cast<size_t>(d)].pop_front();
    ++compared_;
  }
}

void MoveLedger::Rejoined(int device, BoardSnapshot board) {
  rejoined_.store(true);
  if (devices_ > 2) return RejoinedInGroup(device, std::move(board));
  {
    // Note locks the same mutex, which is not recursive, so this lock has to end with its block
    // before Note is called.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& mine = waiting_[static_cast<size_t>(device)];
    auto& theirs = waiting_[static_cast<size_t>(1 - device)];
    if (!mine.empty()) {
      // This device is ahead of the other: the rebuilt board is its next move.
    } else {
      const size_t count = theirs.size();
      size_t match = count;
      // Searches from the newest back, so that of several equal boards the latest wins.
      for (size_t i = count; i-- > 0;)
        if (theirs[i] && BoardSnapshot::Difference(*theirs[i], board).empty()) {
          match = i;
          break;
        }
      if (match < count) {
        // With four boards waiting and the third equal, match is 2: three are dropped, one stays,
        // and this device's noted count grows by three. Only the equal board counts as compared.
        theirs.erase(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(match + 1));
        noted_[static_cast<size_t>(device)] += match + 1;
        ++compared_;
        last_[static_cast<size_t>(device)] = board;
        return;
      }
      // The board this device rested on last before its restart: nothing new.
      const auto& last = last_[static_cast<size_t>(device)];
      if (count == 0 && last && BoardSnapshot::Difference(*last, board).empty()) return;
      theirs.clear();
      noted_[static_cast<size_t>(device)] += count;
    }
  }
  Note(device, std::move(board));
}

void MoveLedger::RejoinedInGroup(int device, BoardSnapshot board) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& mine = waiting_[static_cast<size_t>(device)];
    // This device is ahead of some other: the rebuilt board is its next move.
    if (mine.empty()) {
      // The moves the furthest of the others noted meanwhile, up to the one this board equals (or all
      // of them), are ones this device never rested on: they are skipped here.
      size_t count = 0;
      const std::deque<std::optional<BoardSnapshot>>* furthest = nullptr;
      for (int d = 0; d < devices_; ++d)
        if (d != device && waiting_[static_cast<size_t>(d)].size() >= count) {
          furthest = &waiting_[static_cast<size_t>(d)];
          count = furthest->size();
        }
      size_t skip = count;
      for (size_t i = count; furthest && i-- > 0;)
        if ((*furthest)[i] && BoardSnapshot::Difference(*(*furthest)[i], board).empty()) {
          skip = i;
          break;
        }
      const auto& last = last_[static_cast<size_t>(device)];
      if (count == 0 && last && BoardSnapshot::Difference(*last, board).empty()) return;
      // The others' boards stay queued here, as they still have to be compared with each other. If
      // the third of four equals this board, skip is 2: two empty entries go in and Note adds the
      // board as the third.
      for (size_t i = 0; i < skip; ++i) mine.push_back(std::nullopt);
      noted_[static_cast<size_t>(device)] += skip;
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

// Includes the moves a rejoin skipped.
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
    // Takes over b's turn and face, so a difference in those two alone is no disagreement. Working
    // on copies leaves end_ as it was noted, for the message.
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
