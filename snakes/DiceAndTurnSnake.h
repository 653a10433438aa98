#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "match/TurnCore.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
}

// The snakes-and-ladders board's turn controller: places one ghuti per colour on cell "1", walks
// the colour's ghuti for each roll (a 1 to start, never past "100"), hands the landing cell to the
// snake-and-ladder check, and passes the turn after every move. Turns, the dice and its shake are
// the turn core's, shared with the Ludo board.
class DiceAndTurnSnake : public eng::ComponentOf<DiceAndTurnSnake, TurnCore> {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // Starts the walk of the colour's ghuti for the current roll.
  void DefaultMove();
  // The walk routine.
  eng::Routine CheckIt();
  // Passes the turn (always; the arguments have no effect).
  void ChangeTurn(bool byforce, bool forMulti, bool Dismiss) override;
  // True when no ghuti of the colour on turn has left cell "1" yet.
  bool NoneOnBoard() const;
  // True when some ghuti of the colour on turn can use the current roll (local or replayed).
  bool RollUsable() const;

  std::vector<std::string>& TurnColors() const override { return colors(); }
  std::vector<std::string>& TurnBlocked() const override { return blockedColors(); }
  bool ComputerInvolved() const override { return MachineInvolved(); }

  std::array<eng::ObjRef, 4> ghutisInstances;
  std::map<std::string, eng::ObjRef> GhutiHolders;
  eng::ObjRef GhutiPos;

  static eng::CompRef<DiceAndTurnSnake>& turn();
  static std::vector<std::string>& colors();
  static std::vector<std::string>& blockedColors();
  static bool& MachineInvolved();

 protected:
  int DrawRoll() override;
  void WriteRollRecord() override;
  bool NoneStarted() const override { return NoneOnBoard(); }
  int StartFace() const override { return 1; }
  bool CanUseRoll() const override { return RollUsable(); }
  void UseRoll(bool replayed) override;
  TurnReplay* Replay() const override;
  int LastCell() const override;

 private:
  // The cell named by the number n, or null.
  eng::Object* Cell(int n) const;
  // The number of the cell obj's ghuti stands on (0 when it has none).
  static int CellNumber(const eng::Object& ghuti);
};
