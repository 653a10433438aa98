#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Routine.h"

namespace eng {
class Object;
}

// The Ludo board's replica: on the device that is not on turn it replays the rolls and ghuti
// choices of the device on turn, as its turn record brings them, through the board's own turn
// controller, so both boards run the same moves. A choice record names its ghuti by a text that
// comes from the other device, so a choice is taken only for a ghuti of the colour on turn.
//
// A record can come in before this board is ready for it: the device on turn goes on as soon as its
// own move ends, and the replay of that move here may end a frame or two later; a connection that
// stalls or resumes brings several moves at once. Records wait in their order and are played as the
// board gets ready for each, while the other device is still on turn; what still waits is dropped if
// the turn comes to this device instead. A choice waits for its roll's face to show, so that the
// move (and the turn change it may bring) follows the roll here as it did on the device on turn.
class Replica : public eng::ComponentOf<Replica> {
 public:
  void Start() override;
  // Plays the records that wait, as far as the board is ready for them.
  void Update() override;

  // Replays a Ludo roll of val (once the board is ready for it).
  void DiceCheck(int val);
  // The shake of a replayed roll; then the turn passes or the device waits for the choice.
  eng::Routine DiceShake(bool ChangeTurnnow);
  // Replays the choice of the ghuti obj with move length val (once the roll's face shows); anything
  // but a ghuti of the colour on turn is dropped with a log line.
  void GhutiSelected(eng::Object& obj, int val);
  // Replays the choice of the ghuti named name (as a choice record names it) with move length val;
  // a name that names nothing is dropped with a log line.
  void GhutiSelected(const std::string& name, int val);

  bool DiceDone = true;
  bool GhutiDone = true;

  static eng::CompRef<Replica>& replica();

 private:
  // A roll or a choice come from the other device, waiting to be played.
  struct Record {
    bool roll = false;
    std::string ghuti;  // a choice's ghuti
    int val = 0;        // the roll, or the choice's move length
  };

  // Plays waiting records in order while the board is ready for the next one.
  void PlayWaiting();
  // Replays the roll val now.
  void PlayRoll(int val);
  // Makes the replayed choice of the ghuti named name with move length val now.
  void TakeChoice(const std::string& name, int val);

  eng::RoutineHandle shake_;  // the shake of the last replayed roll
  std::deque<Record> waiting_;
};
