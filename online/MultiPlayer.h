#pragma once

#include <map>
#include <string>
#include <variant>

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
  // Puts SelectedColor into the local player's properties ("col") and into both turn orders.
  void SetColor();
  // Puts AvatarIndex into the local player's properties ("Avatar").
  void SetAvatar();

  std::string DataToBeSent = "f,n,f,n";
  int PlayerCount = 2;
  std::map<std::string, std::variant<std::string, int>> playerData;  // the local player's properties
  std::string PlayerName;
  std::string SelectedColor;
  int AvatarIndex = 0;

  static thread_local eng::CompRef<MultiPlayer> multiPlayer;
  static thread_local bool IsMultiplayer;
  static thread_local std::string MineIs;
  static thread_local std::string GhutiValueSent;
};
