#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "ludo/CellLookup.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Routine.h"
#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
}

class TurnReplay;

// What the turn controllers of both boards share: whose turn it is and the turn order with its
// blocked colours, the roll prompt, the master-client rule online, the roll itself (tapped, played
// by the computer, or replayed from the other device) with the dice's shake and its timings, and
// the waiting before the turn passes. Each board's controller adds its own rules through the hooks
// below: how a roll is drawn and recorded, when a roll can be used, what follows a usable roll,
// and how the turn changes after a move.
class TurnCore : public eng::Component {
 public:
  // Seconds the dice shakes before its face shows.
  static constexpr double kShakeSeconds = 0.5;
  // Seconds the face stays before the turn passes on a roll that cannot be used.
  static constexpr double kPassSeconds = 0.5;

  // The turn controller of the board loaded in the running world, or null.
  static TurnCore* OnBoard();

  // Roll request (tap on the dice, or the computer player); the argument is ignored.
  void DiceCheck(int val);
  // The dice routine started by each roll made on this device.
  eng::Routine DiceShake(bool ChangeTurnnow);
  // Plays a roll of val that the device on turn made (online), as this board's own roll would go
  // but for drawing it and writing its record.
  void PlayRoll(int val);
  // The turn check after every move; byforce passes the turn unconditionally.
  virtual void ChangeTurn(bool byforce, bool forMulti, bool Dismiss) = 0;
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
  // Takes every crowded-cell marker ("Alert") and badge ("Count") off the board.
  void FlushAlertAndCount();
  // Shows every ghuti on the board's cells, from "1" to its last.
  void SetActiveAllSafe();
  // True while the shake of the last roll runs (its face not yet shown).
  bool Shaking() const { return shake_.running(); }
  // A roll of this device's own colour, replayed as the board was rebuilt, is its player's to use:
  // the ghutis he may choose are marked, as after a roll of his own.
  void HandRollToPlayer() { UseRoll(false); }
  // True when the board waits for the colour on turn to roll or to choose: no roll shaking, no move
  // or turn change under way, and no record of another device waiting to be played here.
  bool WaitsForPlayer() const;

  // The board's colours in turn order, and those blocked (finished or gone).
  virtual std::vector<std::string>& TurnColors() const = 0;
  virtual std::vector<std::string>& TurnBlocked() const = 0;
  // True when the computer plays some colour of this board.
  virtual bool ComputerInvolved() const = 0;

  // Turns and dice.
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

 protected:
  using Component::Component;

  // What every frame of either board does first: online, the device whose colour is on turn asks
  // to be the room's master client; the roll prompt shows while the local person may roll.
  void TurnFrame();
  // Registers this controller as the board's; called from the board's Awake.
  void RegisterOnBoard();
  // Lets the replica take the next remote roll (and choice).
  void RearmReplica();
  // The turn passes to the next colour that is not blocked: the panels, the dice and the replica
  // follow it.
  void PassToNextColour();
  // After a turn check: the computer is told when the colour now on turn is its own (true then),
  // every ghuti shows again, the dice takes a roll, and the crowded-cell markers go.
  bool AfterTurnCheck();
  // True when a multiplayer controller takes turn records (only then is a record written: its
  // device text is drawn from the random source the first time it is asked for).
  bool RecordsWanted() const;
  // Hands a turn record that a local roll or choice made to the multiplayer controller.
  void SendRecord(const std::string& record);

  // The board's own rules.
  // Draws a roll made on this device (and what the board resets with a new roll).
  virtual int DrawRoll() = 0;
  // Resets what the board resets with a roll that comes from the other device.
  virtual void RollReplayed() {}
  // Writes the turn record of the roll just drawn.
  virtual void WriteRollRecord() = 0;
  // Shows the roll just made beside the dice, where the board does.
  virtual void ShowRoll() {}
  // True when no ghuti of the colour on turn has started yet.
  virtual bool NoneStarted() const = 0;
  // The face that lets a colour whose ghutis have not started use its roll.
  virtual int StartFace() const = 0;
  // True when a ghuti of the colour on turn can use the current roll.
  virtual bool CanUseRoll() const = 0;
  // What follows a usable roll once its face shows; replayed for a roll from the other device.
  virtual void UseRoll(bool replayed) = 0;
  // The replica of this board, or null.
  virtual TurnReplay* Replay() const = 0;
  // The number of the board's last cell.
  virtual int LastCell() const = 0;

  mutable CellLookup cells_;

 private:
  // The shake of a roll and what follows it. A replayed roll keeps the face it came with; one made
  // here reads the roll again when the face shows.
  eng::Routine Shake(bool ChangeTurnnow, bool replayed);
  // Starts the shake of the roll just made.
  void StartShake(bool replayed);

  eng::RoutineHandle shake_;  // the shake of the last roll, until its face shows
};
