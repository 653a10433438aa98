#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/ObjRef.h"

// The multiplayer controller. It lives on the menu's object tagged "Multi" and survives scene loads
// until the next return to the menu. For now it holds the match-wide online flags, the device's turn
// record and the seat count; the connection, rooms and lobby come with online play.
class MultiPlayer : public eng::ComponentOf<MultiPlayer> {
 public:
  void Start() override;

  // Leaves the lobby and the room (the board's return to the menu calls this in an online match).
  void LeaveRoomMenu();

  std::string DataToBeSent = "f,n,f,n";
  int PlayerCount = 2;

  static thread_local eng::CompRef<MultiPlayer> multiPlayer;
  static thread_local bool IsMultiplayer;
  static thread_local std::string MineIs;
  static thread_local std::string GhutiValueSent;
};
