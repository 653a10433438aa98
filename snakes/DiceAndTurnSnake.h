#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
}

// The snakes-and-ladders board's turn controller: places one ghuti per colour on cell "1", keeps
// the turn order, rolls the dice, walks the colour's ghuti (a 1 to start, never past "100"), hands
// the landing cell to the snake-and-ladder check, and passes the turn after every move.
class DiceAndTurnSnake : public eng::ComponentOf<DiceAndTurnSnake> {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // Roll request (tap on the dice, or the computer player); the argument is ignored.
  void DiceCheck(int val);
  // The dice routine started by each roll.
  eng::Routine DiceShake(bool ChangeTurnnow);
  // Starts the walk of the colour's ghuti for the current roll.
  void DefaultMove();
  // The walk routine.
  eng::Routine CheckIt();
  // Passes the turn (always; the arguments have no effect).
  void ChangeTurn(bool byforce, bool forMulti, bool Dismiss);
  // Advances val to the next colour that is not blocked.
  void SetTurnValue();
  // Puts the dice at the colour's position.
  void SetDicePos(const std::string& color);
  // Shows every ghuti on the cells "1" to "100".
  void SetActiveAllSafe();
  // Takes every crowded-cell marker ("Alert") and badge ("Count") off the board.
  void FlushAlertAndCount();
  // Fills the player panels of a local match.
  void SetUpForSinglePlayer();
  // Lets the computer roll first when the first colour is the computer's.
  void SetUpOnComputer();
  // Mutes the background music for the match.
  void turnOffMusic();
  // True when no ghuti of the colour on turn has left cell "1" yet.
  bool NoneOnBoard() const;
  // True when some ghuti of the colour on turn can use the current roll (local or replayed).
  bool RollUsable() const;

  std::array<eng::ObjRef, 4> ghutisInstances;
  std::map<std::string, eng::ObjRef> GhutiHolders;
  eng::ObjRef GhutiPos;
  std::string IsTurnOf;
  int val = 0;
  int DestValue = 0;
  int sendAbleDest = 0;
  bool allowDice = true;
  bool AllowedSelection = false;
  bool AvoidCongesstion = true;
  eng::ObjRef _GlobalSelected;
  std::map<std::string, eng::Vec3> DicePos;
  eng::ObjRef Dice;
  std::array<eng::Sprite, 6> DiceFaces;
  eng::ObjRef DiceAmt;
  eng::ObjRef TurnOffText;
  eng::ObjRef cahcha;
  eng::ObjRef Canvas;
  eng::RoutineHandle crt;

  static eng::CompRef<DiceAndTurnSnake>& turn();
  static std::vector<std::string>& colors();
  static std::vector<std::string>& blockedColors();
  static bool& MachineInvolved();

 private:
  // The cell named by the number n, or null.
  eng::Object* Cell(int n) const;
  // The number of the cell obj's ghuti stands on (0 when it has none).
  static int CellNumber(const eng::Object& ghuti);
  // Writes the snakes roll record for the current roll.
  void WriteRollRecord();
  // Shows or hides the roll prompt for the colour on turn.
  void UpdatePrompt();
  // Online: the device whose colour is on turn asks to be the room's master client.
  void TakeMasterClient();
  // Lets the replica take the next remote roll.
  static void RearmReplica();
};
