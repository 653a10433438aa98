#include "online/MultiPlayer.h"

#include <algorithm>

#include "ludo/DiceAndTurn.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

thread_local eng::CompRef<MultiPlayer> MultiPlayer::multiPlayer;
thread_local bool MultiPlayer::IsMultiplayer = false;
thread_local std::string MultiPlayer::MineIs;
thread_local std::string MultiPlayer::GhutiValueSent;

void MultiPlayer::Start() {
  multiPlayer = this;
  eng::World& w = world();
  auto multis = w.findAllWithTag("Multi");
  if (multis.size() > 1) w.destroy(multis.front());
  w.keepAcrossLoads(object());
}

void MultiPlayer::LeaveRoomMenu() {
  // No room service is connected yet, so there is no room to leave.
  world().log().write("LeaveRoomMenu: not in a room");
}

void MultiPlayer::SetColor() {
  playerData["col"] = SelectedColor;
  for (std::vector<std::string>* list : {&DiceAndTurn::colors, &DiceAndTurnSnake::colors})
    if (std::find(list->begin(), list->end(), SelectedColor) == list->end()) list->push_back(SelectedColor);
}

void MultiPlayer::SetAvatar() {
  playerData["Avatar"] = AvatarIndex;
}
