/*
 * Pairs the board notes of two devices in order and records the first difference. Each device has
 * its own queue, so one may run ahead, and a pair is compared once both fronts exist.
 */
#include "sim/MoveLedger.h"

void MoveLedger::Note(int device, BoardSnapshot board) {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_[static_cast<size_t>(device)].push_back(std::move(board));
  ++noted_[static_cast<size_t>(device)];
  while (!waiting_[0].empty() && !waiting_[1].empty()) {
    std::string d = BoardSnapshot::Difference(waiting_[0].front(), waiting_[1].front());
    if (!d.empty())
      Disagree("move " + std::to_string(compared_) + ": " + d, waiting_[0].front(), waiting_[1].front());
    waiting_[0].pop_front();
    waiting_[1].pop_front();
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

// The comparison waits for the second device's end board.
void MoveLedger::NoteEnd(int device, BoardSnapshot board) {
  std::lock_guard<std::mutex> lock(mutex_);
  end_[static_cast<size_t>(device)] = std::move(board);
  if (!end_[0] || !end_[1]) return;
  // Turn and face are made equal on copies so that they cannot count as a difference, while the
  // report describes the boards as noted.
  BoardSnapshot a = *end_[0], b = *end_[1];
  a.turn = b.turn;
  a.face = b.face;
  std::string d = BoardSnapshot::Difference(a, b);
  if (!d.empty()) Disagree("the end: " + d, *end_[0], *end_[1]);
}

// Callers already hold mutex_, so locking it here would deadlock.
void MoveLedger::Disagree(const std::string& what, const BoardSnapshot& a, const BoardSnapshot& b) {
  abandoned_.store(true);
  if (!disagreement_.empty()) return;
  disagreement_ = what + " (device 0: " + a.Describe() + "; device 1: " + b.Describe() + ")";
}
