#include "sim/MoveLedger.h"

void MoveLedger::Note(int device, BoardSnapshot board) {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_[static_cast<size_t>(device)].push_back(std::move(board));
  ++noted_[static_cast<size_t>(device)];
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
    ++compared_;
  }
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
