#include "online/MultiPlayer.h"

#include <algorithm>

#include "ludo/DiceAndTurn.h"
#include "menu/MenuScreenHandle.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"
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

void MultiPlayer::Update() {}

void MultiPlayer::OnDestroy() {
  eng::RoomService* rooms = Rooms();
  if (rooms && rooms->listener() == this) rooms->setListener(nullptr);
}

eng::RoomService* MultiPlayer::Rooms() const {
  eng::OnlineServices* services = world().services();
  return services ? &services->rooms() : nullptr;
}

void MultiPlayer::LeaveRoomMenu() {
  eng::RoomService* rooms = Rooms();
  if (!rooms || !rooms->room()) {
    world().log().write("LeaveRoomMenu: not in a room");
    return;
  }
  rooms->leaveLobby();
  rooms->leaveRoom();
}

void MultiPlayer::SetColor() {
  playerData["col"] = SelectedColor;
  for (std::vector<std::string>* list : {&DiceAndTurn::colors, &DiceAndTurnSnake::colors})
    if (std::find(list->begin(), list->end(), SelectedColor) == list->end()) list->push_back(SelectedColor);
}

void MultiPlayer::SetAvatar() { playerData["Avatar"] = AvatarIndex; }

void MultiPlayer::SetupPeople() {
  MenuScreenHandle* menu = MenuScreenHandle::MenuScreen.get();
  for (const eng::RoomPlayer& p : _players) {
    eng::Sprite image;
    auto avatar = p.properties.find("Avatar");
    if (avatar != p.properties.end() && std::holds_alternative<int>(avatar->second) && menu) {
      int n = std::get<int>(avatar->second);
      if (n >= 1 && static_cast<size_t>(n) <= menu->Avatars.size()) image = menu->Avatars[static_cast<size_t>(n - 1)];
    }
    SetUpAvatar(eng::PropertyText(p.properties, "col"), p.nickname, image, p.isLocal);
  }
}

void MultiPlayer::SetUpAvatar(const std::string& type, const std::string& name, const eng::Sprite& image,
                              bool AllowChat) {
  if (type != "Red" && type != "Blue" && type != "Yellow" && type != "Green") return;
  eng::Object* panel = world().find(type + "Panel");
  if (!panel) return;
  if (eng::Object* avatar = panel->child(0); avatar && avatar->image) avatar->image->sprite = image;
  if (eng::Object* label = panel->child(1); label && label->text) label->text->text = name;
  if (AllowChat)
    if (eng::Object* chat = panel->child(3)) chat->setActive(true);
}

// The room service's answers arrive here; the room flows are built on them.
void MultiPlayer::OnConnectedToMaster() {}
void MultiPlayer::OnDisconnected(const std::string&) {}
void MultiPlayer::OnCreatedRoom() {}
void MultiPlayer::OnCreateRoomFailed(eng::RoomError, const std::string&) {}
void MultiPlayer::OnJoinedRoom() {}
void MultiPlayer::OnJoinRoomFailed(eng::RoomError, const std::string&) {}
void MultiPlayer::OnJoinRandomFailed(eng::RoomError, const std::string&) {}
void MultiPlayer::OnStreamWrite(std::vector<eng::StreamValue>&) {}
void MultiPlayer::OnStreamRead(const std::vector<eng::StreamValue>&) {}
