#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/HardChooser.h"
#include "ai/PositionReader.h"
#include "ludo/CellLookup.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class Object;
}

// The computer player: rolls for the computer's colours on both boards and, on the Ludo board,
// chooses a ghuti by a fixed priority over five candidate lists (special capture, into the home
// column, out of the base on a 6, off a safe cell, any), picking uniformly inside the winning list.
// Colours listed in HardMachine play the Hard strength instead: the same candidates, chosen by
// looking ahead (HardChooser). A hidden developer console lists every decision.
//
// It has nothing to do until the turn reaches a computer colour or a roll allows a choice, and
// sleeps in between: setting MachineTurn wakes it, and so does ChoiceAllowed, which the turn
// controller and the replica call when a roll has been found usable. Woken before its turn in a
// frame it acts in that frame, as it would have by looking every frame.
class MachineAI : public eng::ComponentOf<MachineAI> {
 public:
  // The request to roll for the colour on turn: reads as the match's flag; setting it wakes the
  // computer player.
  class RollRequest {
   public:
    // The request kept in flag.
    explicit RollRequest(bool& flag) : flag_(flag) {}
    // Sets the request; a set request wakes the computer player.
    RollRequest& operator=(bool on);
    // The request.
    operator bool() const { return flag_; }  // NOLINT: reads as the flag it is

   private:
    bool& flag_;
  };

  // Registers as the board's computer player.
  void Awake() override;
  void Update() override;

  // Builds the five lists for TurnIS and the current roll, then gives the turn.
  void SearchAboutThatCell();
  // Sorts one ghuti on the ring into the special, without-star and room lists.
  void getDtails(eng::Object& obj);
  // Picks the ghuti by the lists' priority and hands it to the choice step.
  void GiveTurn();
  // Adds a line to the console.
  void showOnDevPanel(const std::string& data);
  // Shows the console if hidden, hides it if shown.
  void openConsole();

  std::string TurnIS;
  bool checkNow = false;
  std::vector<eng::ObjRef> SpecialList;
  std::vector<eng::ObjRef> CanGoInRoom;
  std::vector<eng::ObjRef> SixList;
  std::vector<eng::ObjRef> WithoutStarList;
  std::vector<eng::ObjRef> GeneralList;
  eng::ObjRef dconsoleText;
  eng::ObjRef Dconsole;
  eng::ObjRef ContainerDconsole;

  static std::vector<std::string>& UnderMachine();
  static RollRequest MachineTurn();
  static bool& machineIsGiving();
  // The computer-played colours that choose at Hard strength (on the Ludo board; the others, and
  // every colour on the snakes board, play as ever).
  static std::vector<std::string>& HardMachine();
  // Wakes the computer player of the running world: a roll has just allowed a choice on the Ludo
  // board.
  static void ChoiceAllowed();
  // Plays colour's turn now by the computer's rules, on either board (the online turn clock): rolls
  // when the dice may roll; on the Ludo board, once the roll's face allows a choice, chooses the
  // ghuti as for a computer colour. Called again each frame, it goes on from where the turn stands.
  static void PlayTurnNow(const std::string& colour);
  // Makes the choice for color that the roll on the Ludo board asks for (a computer seat of an online
  // room taken over while its roll waited for a choice).
  static void ChooseFor(const std::string& color);

 private:
  // True when a ghuti of color on ring cell c enters its home column with a roll of d: it stands
  // at or before its colour's turn-in cell and the roll takes it past it.
  static bool EntersHomeColumn(const std::string& color, int c, int d);
  // A uniformly picked entry of list.
  eng::Object* Pick(const std::vector<eng::ObjRef>& list);
  // Empties the five lists.
  void ClearLists();
  // Hands picked to the choice step, with its console line word + name + "-" + roll.
  void HandOver(eng::Object* picked, const std::string& word);
  // The Hard strength's pick for TurnIS and the current roll, or null when no ghuti can move.
  eng::Object* HardPick();
  // Wakes the computer player of the running world, if there is one.
  static void WakeUp();

  CellLookup cells_;
  PositionReader reader_;
  std::optional<HardChooser> hard_;  // made at the first Hard choice of the board
};
