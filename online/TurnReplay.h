#pragma once

#include <deque>
#include <string>

#include "platform/Component.h"

class TurnCore;

// What the replicas of both boards share: on the device that is not on turn they replay the rolls
// (and, on the Ludo board, the ghuti choices) of the device on turn, as its turn record brings them,
// through the board's own turn controller, so both boards run the same moves.
//
// A record can come in before this board is ready for it: the device on turn goes on as soon as its
// own move ends, and the replay of that move here may end a frame or two later; a connection that
// stalls or resumes brings several moves at once. Records wait in their order and are played as the
// board gets ready for each, while the other device is still on turn; what still waits is dropped if
// the turn comes to this device instead. A choice waits for its roll's face to show, so that the
// move (and the turn change it may bring) follows the roll here as it did on the device on turn.
class TurnReplay : public eng::Component {
 public:
  // Plays the records that wait, as far as the board is ready for them; sleeps while none waits.
  void Update() override;

  // Replays a roll of val (once the board is ready for it); clockPlayed when the turn clock played
  // it, which is replayed even on the device of the colour on turn. from: the player who sent it
  // before his colour was on turn here (see EarlyRecords), checked as it is played; -1 for none.
  void DiceCheck(int val, bool clockPlayed = false, int from = -1);
  // The board has played the replayed roll's move out: the next roll (and choice) may come.
  void Rearm();
  // The face of a replayed roll shows: a choice of it that waits starts its move now (true then).
  bool FaceShown();
  // True while a record waits to be played.
  bool Waiting() const { return !waiting_.empty(); }
  // True while a record the turn clock played waits here.
  bool ClockRecordWaits() const;

  bool DiceDone = true;
  bool GhutiDone = true;

 protected:
  using Component::Component;

  // Queues the choice of the ghuti named name with move length val (from as for DiceCheck), and
  // plays what it can.
  void QueueChoice(const std::string& name, int val, bool clockPlayed = false, int from = -1);
  // The board's turn controller, or null.
  virtual TurnCore* Turn() const = 0;
  // Makes the replayed choice of the ghuti named name with move length val now (a board that takes
  // no choices drops it with a log line).
  virtual void TakeChoice(const std::string& name, int val);

 private:
  // A roll or a choice come from the other device, waiting to be played.
  struct Record {
    bool roll = false;
    std::string ghuti;  // a choice's ghuti
    int val = 0;        // the roll, or the choice's move length
    bool clockPlayed = false;
    int from = -1;  // the player who sent it early, checked as it is played (-1: checked as it came)
  };

  // Queues r behind every record that waits (records come in the order the room's devices made
  // them), and plays what it can.
  void Queue(const Record& r);

  // Drops next, the record at the front, when it came early from a player who does not play the
  // colour now on turn (true then).
  bool DroppedAsEarly(const Record& next);
  // Plays waiting records in order while the board is ready for the next one.
  void PlayWaiting();

  std::deque<Record> waiting_;
};
