#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"

class TurnCore;

// The turn clock of an online match: the colour on turn has kTurnSeconds for its turn, bonus rolls
// and all, shown on its panel on every board. The clock starts when the turn passes to the colour
// (the turn check after the move of the last record of the turn before), so every device starts it
// at the same point of the match, in its own game time.
//
// When the clock runs out the computer player's rules play that colour's roll and choice: on the
// device of the colour on turn; or, when nothing came from that device kMarginSeconds after it ran
// out (a frozen app, a hidden tab, a network gone), on the other device, which takes the master
// client for it. Records the clock played carry a mark, so that the device on turn takes them from
// the other device and replays them when it wakes. A colour whose last three turns were all played
// by the clock has left the match: it is skipped from then on, and the match goes on, or ends, as
// for a player who left the room.
class TurnClock : public eng::ComponentOf<TurnClock> {
 public:
  // Seconds the colour on turn has for its turn.
  static constexpr double kTurnSeconds = 30;
  // Seconds after the clock ran out in which the device on turn still may play the turn itself.
  static constexpr double kMarginSeconds = 5;
  // Turns in a row played by the clock that take a colour out of the match.
  static constexpr int kTurnsToLeave = 3;
  // Seconds a device on turn that lost the master client waits for the records of the device that
  // took its turn over before it plays the turn itself again (the role went for a stale request).
  static constexpr double kReclaimSeconds = 15;
  // Seconds the master client stays with a device that takes a turn over before its clock rolls
  // (longer than a device waits before it asks for the role again).
  static constexpr double kSettleSeconds = 1.5;

  void Awake() override;
  void Start() override;
  void Update() override;

  // The seconds left on the clock of the colour on turn (0 once it ran out), or a negative number
  // when no clock runs (offline, or the match is over).
  double SecondsLeft() const;
  // The turns of colour played by the clock in a row so far.
  int ClockTurns(const std::string& colour) const;

  // The clock of the running world's board, or null.
  static TurnClock* OnBoard(eng::World& w);
  // The board gets ready for a roll of the colour on turn: a new clock starts when the turn has
  // passed to another colour.
  static void StepBegins(eng::World& w);
  // A roll of the colour on turn has been made on this device (here) or replayed; clockPlayed when
  // the clock made it.
  static void RollPlayed(eng::World& w, bool clockPlayed, bool here);
  // The turn of colour passes to the next colour; a colour that leaves by the clock is blocked here,
  // before the next colour is picked (true then).
  static bool TurnPasses(eng::World& w, const std::string& colour);
  // A turn record of the colour on turn came from another device and was accepted.
  static void RecordCame(eng::World& w, bool clockPlayed);
  // True when this device may roll and choose for colour online: its own colour, unless another
  // device plays this turn by the clock; or the colour whose turn the clock plays here.
  static bool MayPlay(eng::World& w, const std::string& colour);
  // True when a record made now is one the clock played.
  static bool PlaysNow(eng::World& w);
  // True while this board replays a turn of its own colour that another device played by the clock,
  // or a roll the clock played on another device, or records the clock played wait here: what comes
  // after them (the taker's own turn) is judged when the board gets to it, not at once.
  static bool Behind(eng::World& w);
  // True when colour has left the match by the clock.
  static bool TookOut(eng::World& w, const std::string& colour);

 private:
  // True in an online match whose board is up and not over.
  bool Running() const;
  // Draws the clock on the panel of the colour on turn and hides the others.
  void ShowOnPanels();
  // This device plays the turn on the clock: the roll, then the choice.
  void PlayOn(TurnCore& turn);
  // On the device on turn that has not rolled yet: notes whether the master client was taken from
  // it in this turn.
  void WatchMaster();
  // The device on turn leaves its turn to the device that takes it over.
  void Yield(const std::string& why);

  double startedAt_ = 0;                   // game time the clock of this turn started
  double heardAt_ = 0;                     // game time the last record of the colour on turn came
  bool playing_ = false;                   // this device plays the turn by the clock
  bool takenElsewhere_ = false;            // another device plays this device's turn by the clock
  bool clockCame_ = false;                 // a record the clock played came for this turn
  double yieldedAt_ = 0;                   // game time this device gave its turn away
  bool heldMaster_ = false;                // this device held the master client during its own turn
  bool heldForTakeover_ = false;           // this device got the master client to play a turn over
  double grantedAt_ = 0;                   // game time it got the role for that
  bool replayedClock_ = false;             // the roll of this turn step replayed here was the clock's
  bool rolledHere_ = false;                // this device made the roll of this turn step
  bool passed_ = false;                    // the turn has passed since the last turn step began
  bool playerRolled_ = false;              // some roll of this colour's turn was the player's
  bool anyRoll_ = false;                   // some roll was made in this colour's turn
  std::string colour_;                     // the colour the clock runs for
  std::string shownOn_;                    // the panel whose clock is shown
  int shownSeconds_ = -1;                  // the whole seconds shown there
  bool announce_ = false;                  // a colour has just left by the clock: tell the match
  std::map<std::string, int> clockTurns_;  // turns in a row played by the clock, per colour
  std::vector<std::string> tookOut_;       // colours that left by the clock
};
