#pragma once

#include <string>

#include "online/MultiPlayer.h"
#include "tests/support/Harness.h"
#include "tests/support/OnlineDevices.h"

// What a player does on the menu's online panels, tap by tap, for the online tests.
class OnlinePlayer {
 public:
  // Loads the menu and opens online play (no frame runs: other devices may be waiting for this one).
  static bool OpenOnline(Harness& h);
  // Types name, picks the online avatar n and confirms them.
  static bool ConfirmName(Harness& h, const std::string& name, int avatar);
  // Opens the room-creation popup, types room and confirms.
  static bool CreateRoom(Harness& h, const std::string& room);
  // Opens the room-join popup, types room and confirms.
  static bool JoinRoom(Harness& h, const std::string& room);
  // Starts the automatic search.
  static bool PlayRandom(Harness& h);
  // Takes both devices from the menu to the automatic search of game (MatchColors::Ludo or ::Snake):
  // A, "Ace" with avatar 2, searches first and waits in its lobby; then B, "Bo" with avatar 3.
  static void SearchTogether(OnlineDevices& devices, const std::string& game);
  // In a named room's lobby: opens the colour choice from the own row and picks colour.
  static bool PickColour(Harness& h, const std::string& colour);

  // The live multiplayer controller.
  static MultiPlayer& Multi() { return *MultiPlayer::multiPlayer().get(); }
  // True when the object named name is visible.
  static bool Shown(Harness& h, const std::string& name);
  // The text of the alert popup shown now, or empty.
  static std::string AlertText(Harness& h);
  // The nicknames on the lobby rows, in row order.
  static std::vector<std::string> RowNames();
};
