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

// The Ludo board's turn controller: sets the board up from the match configuration, rolls the dice
// with the rule for three sixes, decides whether a roll can be used, takes the choice of a ghuti,
// moves it (entering on a 6, or walking cell by cell into its home column) and decides after each
// move whether the colour rolls again or the turn passes. Turns, the dice and its shake are the
// turn core's, shared with the snakes board.
class DiceAndTurn : public eng::ComponentOf<DiceAndTurn, TurnCore> {
 public:
  void Awake() override;
  void Start() override;
  void Update() override;

  // The turn check after every move; byforce passes the turn unconditionally.
  void ChangeTurn(bool byforce, bool forMulti, bool Dismiss) override;
  // Chooses obj for the current roll (checks in order; refusals leave a diagnostic).
  void GhutiSelected(eng::Object& obj);
  // Plays the choice of ghuti with move length val that the device on turn made (online).
  void PlayChoice(eng::Object& ghuti, int val);
  // Switches on the blink hint of the ghutis that may be chosen.
  void CheckPossibilities();
  // Switches off the blink hint of the colour on turn.
  void UnDoAll();
  // The entering routine.
  eng::Routine GetinBoard();
  // The step-walk routine.
  eng::Routine CheckIt();
  // Hides other colours on safe and paired cells that hold a ghuti of color.
  void SafeHighlighter(const std::string& color);
  // True when no ghuti of the colour on turn has left its base.
  bool NoneInBoard() const;
  // True when a ghuti of the colour on turn can use the current roll (local or replayed).
  bool AnyLegalMove() const;

  std::vector<std::string>& TurnColors() const override { return colors(); }
  std::vector<std::string>& TurnBlocked() const override { return blockedColors(); }
  bool ComputerInvolved() const override { return MachineInvolved(); }

  // Dice.
  bool bonusRoll = false;
  std::vector<std::string> consesutiveSix;
  bool starSoundPlay = true;

  // Choice and movement.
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

 protected:
  int DrawRoll() override;
  void RollReplayed() override;
  void WriteRollRecord() override;
  void ShowRoll() override;
  bool NoneStarted() const override { return NoneInBoard(); }
  int StartFace() const override { return 6; }
  bool CanUseRoll() const override { return AnyLegalMove(); }
  void UseRoll(bool replayed) override;
  TurnReplay* Replay() const override;
  int LastCell() const override;

 private:
  // The movement part of the per-frame update.
  void MoveChosen();
  // One frame of the entering glide of ghuti g onto its start cell.
  void EnterFrame(eng::Object& g);
  // Writes the choice record of ghuti g.
  void WriteChoiceRecord(const eng::Object& g);
  // The cell a ghuti of color steps onto from cell (the turn-in cell leads into the home column).
  eng::Object* NextCell(const std::string& color, const eng::Object& cell, bool& intoHome) const;
  // Calls visit(ghuti, its data) for each ghuti of the colour on turn, in creation order, without
  // making a list of them.
  template <class Visit>
  void ForEachTurnGhuti(Visit&& visit) const;
  // Chooses the colour's one ghuti on the board when it is the only one not finished.
  void AutomaticChoice();
};
