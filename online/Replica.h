#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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
// own move ends, and the replay of that move here may end a frame or two later. Such a roll (and a
// choice that follows it) is held and replayed once the board is ready, while the other device is
// still on turn; it is dropped if the turn comes to this device instead. A choice that comes while
// its roll still shakes here waits for the face to show, so that the move (and the turn change it
// may bring) follows the roll here as it did on the device on turn.
class Replica : public eng::ComponentOf<Replica> {
 public:
  void Start() override;
  // Replays a held roll and choice once the board is ready for them.
  void Update() override;

  // Replays a Ludo roll of val.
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

  static thread_local eng::CompRef<Replica> replica;

 private:
  using Choice = std::pair<std::string, int>;  // ghuti name and move length

  // Makes the replayed choice of ghuti with move length val.
  void TakeChoice(eng::Object& ghuti, int val);
  // The choice that waited for its roll's face, once that shake is over.
  void TakeEarlyChoice();

  eng::RoutineHandle shake_;           // the shake of the last replayed roll
  std::optional<Choice> earlyChoice_;  // came while its roll still shook
  std::optional<int> heldRoll_;
  std::optional<Choice> heldChoice_;  // came after the held roll
};
