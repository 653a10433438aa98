#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "sim/BoardSnapshot.h"

// The moves of one online match as each of its devices (two, or up to four) saw them: each device
// notes its board whenever a roll may be made again (after every move, and at the start), and the
// n-th notes of all devices must agree. The first disagreement is kept. Devices note from their own
// threads.
class MoveLedger {
 public:
  // The ledger of a match of devices devices (2 to 4).
  explicit MoveLedger(int devices = 2) : devices_(devices) {}
  // Notes device's board (0 or 1) at its next move.
  void Note(int device, BoardSnapshot board);
  // Notes device's first board after its game restarted and rebuilt the match: the moves the other
  // device noted meanwhile, which this one never rested on, count as seen up to the one that equals
  // it (or all of them, this board being noted as its next move when the other has not reached it).
  // A board this device had already noted before its restart is not noted again.
  void Rejoined(int device, BoardSnapshot board);
  // True once a device has rejoined: the counts of moves no longer tell anything (a rebuilt board
  // never rested on the moves it replayed), the boards noted still do.
  bool rejoined() const { return rejoined_.load(); }
  // Notes device's board when it saw the match end.
  void NoteEnd(int device, BoardSnapshot board);
  // The first disagreement ("move n: ..."), or empty while the boards agree.
  std::string disagreement() const;
  // The moves both devices have noted.
  size_t agreed() const;
  // The moves device has noted.
  size_t noted(int device) const;
  // Gives the match up (a device broke a rule or got stuck): the other device stops too.
  void Abandon() { abandoned_.store(true); }
  // True once the boards disagreed or a device gave the match up.
  bool abandoned() const { return abandoned_.load(); }

 private:
  mutable std::mutex mutex_;
  int devices_;
  // Noted by one device, not yet by every other; none for a move a rebuilt board never rested on.
  std::array<std::deque<std::optional<BoardSnapshot>>, 4> waiting_;
  std::array<size_t, 4> noted_{};
  std::array<std::optional<BoardSnapshot>, 4> end_;
  size_t compared_ = 0;
  std::array<std::optional<BoardSnapshot>, 4> last_;  // each device's last board noted
  std::string disagreement_;

  // Rejoined in a room of more than two devices.
  void RejoinedInGroup(int device, BoardSnapshot board);
  void Disagree(const std::string& what, const BoardSnapshot& a, const BoardSnapshot& b, int other = 1);
  std::atomic<bool> abandoned_{false};
  std::atomic<bool> rejoined_{false};
};
