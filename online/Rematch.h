#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
struct RoomState;
}

class MultiPlayer;

// "Play again" on the result panel of an online match. Each player who presses it says so through
// his player property "Again", which holds the number of the match he wants to follow up (the
// rematches already started in this room, plus one), so an older press never counts for a later
// match. The panel shows who has pressed and whom the player waits for; once every player of the
// match has pressed, each device starts the new match of the same game in the same room with the
// same colours through the lobby's own start. A player who leaves instead (the panel's menu, or his
// connection gone past the grace) sends the other back to the rooms screen, told who left. A match
// that ended because a player left offers no rematch: there is nobody to play.
class Rematch : public eng::ComponentOf<Rematch> {
 public:
  void Awake() override;
  void Update() override;

  // The "Play again" control: says this player wants the rematch.
  void PlayAgain();
  // Starts the room's next match on this device: a fresh match context and the lobby's start (the
  // rematch count is the caller's to keep).
  static void StartNextMatch(MultiPlayer& multi);

  // The seconds the panel says who left before it goes back to the rooms screen.
  static constexpr double kBackSeconds = 3;
  // The player property that carries the press.
  static constexpr const char* kAgain = "Again";

  eng::ObjRef PlayAgainButton;  // the control, shown while a rematch is on offer
  eng::ObjRef RematchStatus;    // the text: who has pressed, whom the player waits for, who left
  eng::ObjRef MenuButton;       // the panel's way back to the menu, moved aside for the control

 private:
  // The multiplayer controller and its room, or null when either is gone.
  MultiPlayer* Multi() const;
  const eng::RoomState* Room() const;
  // The match number a press made now would ask to follow up.
  int Wanted() const;
  // Decides, when the result first shows, whether a rematch is on offer; shows the control if so.
  void Offer();
  // The colour of the first player of the match who is no longer in the room, or empty.
  std::string Departed(const eng::RoomState& room) const;
  // Tells the player who left and goes back to the rooms screen after kBackSeconds.
  void BackToRooms(const std::string& colour);
  // Shows who has pressed and whom this player waits for; starts the rematch once everybody has.
  void CountPresses(const eng::RoomState& room);
  // Starts the new match: a fresh match context and the lobby's start.
  void StartRematch();
  // Shows the control as pressed ("Ready", no longer tappable) or as on offer ("Play again").
  void ShowPressed(bool pressed);
  // Sets the status text (hidden when empty).
  void Say(const std::string& text);

  bool decided_ = false;     // the offer has been decided for this result
  bool offered_ = false;     // a rematch is on offer
  bool leaving_ = false;     // a player has left: back to the rooms screen
  bool started_ = false;     // the rematch has been started here
  bool heldPlayed_ = false;  // the turn records that came before this board was up have been played
};
