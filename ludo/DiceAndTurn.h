#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "ludo/CellLookup.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
}

// The Ludo board's turn controller: sets the board up from the match configuration, keeps whose
// turn it is, rolls the dice with the rule for three sixes, decides whether a roll can be used,
// takes the choice of a ghuti, moves it (entering on a 6, or walking cell by cell into its home
// column) and decides after each move whether the colour rolls again or the turn passes.
class DiceAndTurn : public eng::ComponentOf<DiceAndTurn> {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // Roll request (tap on the dice, or the computer player); the argument is ignored.
  void DiceCheck(int val);
  // The dice routine started by each roll.
  eng::Routine DiceShake(bool ChangeTurnnow);
  // The turn check after every move; byforce passes the turn unconditionally.
  void ChangeTurn(bool byforce, bool forMulti, bool Dismiss);
  // Advances val to the next colour that is not blocked.
  void SetTurnValue();
  // Puts the dice at the colour's position.
  void SetDicePos(const std::string& color);
  // Fills the player panels of a local match.
  void SetUpForSinglePlayer();
  // Lets the computer roll first when the first colour is the computer's.
  void SetUpOnComputer();
  // Mutes the background music for the match.
  void turnOffMusic();
  // Chooses obj for the current roll (checks in order; refusals leave a diagnostic).
  void GhutiSelected(eng::Object& obj);
  // Switches on the blink hint of the ghutis that may be chosen.
  void CheckPossibilities();
  // Switches off the blink hint of the colour on turn.
  void UnDoAll();
  // The entering routine.
  eng::Routine GetinBoard();
  // The step-walk routine.
  eng::Routine CheckIt();
  // Shows every ghuti on the cells "1" to "76".
  void SetActiveAllSafe();
  // Takes every crowded-cell marker ("Alert") and badge ("Count") off the board.
  void FlushAlertAndCount();
  // Hides other colours on safe and paired cells that hold a ghuti of color.
  void SafeHighlighter(const std::string& color);
  // True when no ghuti of the colour on turn has left its base.
  bool NoneInBoard() const;
  // True when a ghuti of the colour on turn can use the current roll (local or replayed).
  bool AnyLegalMove() const;

  // Turns and dice.
  std::string IsTurnOf;
  int val = 0;
  int DestValue = 0;
  int sendAbleDest = 0;
  bool allowDice = true;
  bool AllowedSelection = false;
  bool bonusRoll = false;
  std::vector<std::string> consesutiveSix;
  bool AvoidCongesstion = true;
  bool starSoundPlay = true;
  std::map<std::string, eng::Vec3> DicePos;
  eng::ObjRef Dice;
  std::array<eng::Sprite, 6> DiceFaces;
  eng::ObjRef DiceAmt;
  eng::ObjRef TurnOffText;
  eng::ObjRef cahcha;
  eng::ObjRef Canvas;
  eng::RoutineHandle crt;

  // Choice and movement.
  eng::ObjRef _GlobalSelected;
  bool AllowMove = false;
  bool CoroutineHasStarted = false;
  eng::RoutineHandle _Global;
  eng::RoutineHandle stopTimer;
  std::array<eng::ObjRef, 4> Initials;
  float LerpSpeed = 100;

  static eng::CompRef<DiceAndTurn>& turn();
  static std::vector<std::string>& colors();
  static std::vector<std::string>& blockedColors();
  static bool& MachineInvolved();
  static bool& cutted();

 private:
  // The roll prompt: shown while the local person may roll.
  void UpdateRollPrompt();
  // Online: the device whose colour is on turn asks to be the room's master client.
  void TakeMasterClient();
  // Lets the replica take the next remote roll and choice.
  static void RearmReplica();
  // The movement part of the per-frame update.
  void MoveChosen();
  // One frame of the entering glide of ghuti g onto its start cell.
  void EnterFrame(eng::Object& g);
  // Writes the roll record of roll r into the multiplayer controller's record.
  void WriteRollRecord(int r);
  // Writes the choice record of ghuti g.
  void WriteChoiceRecord(const eng::Object& g);
  // The cell a ghuti of color steps onto from cell (the turn-in cell leads into the home column).
  eng::Object* NextCell(const std::string& color, const eng::Object& cell, bool& intoHome) const;
  // The ghutis of the colour on turn.
  std::vector<eng::Object*> TurnGhutis() const;
  // Chooses the colour's one ghuti on the board when it is the only one not finished.
  void AutomaticChoice();

  mutable CellLookup cells_;
};
