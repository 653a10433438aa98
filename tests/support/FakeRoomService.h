#pragma once

#include <optional>
#include <string>

#include "platform/RoomService.h"

// A room service for tests that talks to nobody: the test puts the device in a room with the players
// it wants; requests change only this device's view and answer nothing.
class FakeRoomService : public eng::RoomService {
 public:
  void setListener(eng::RoomListener* listener) override { listener_ = listener; }
  eng::RoomListener* listener() const override { return listener_; }
  void connect(const eng::ServiceSettings&) override { connected_ = true; }
  void disconnect() override;
  bool isConnected() const override { return connected_; }
  void setNickname(const std::string& nickname) override {
    ++changes_;
    nickname_ = nickname;
  }
  const std::string& nickname() const override { return nickname_; }
  void setLocalProperties(const eng::Properties& props) override;
  const eng::Properties& localProperties() const override { return local_; }
  void createRoom(const std::string&, const eng::RoomOptions&) override {}
  void joinRoom(const std::string&) override {}
  void joinRandomRoom() override {}
  void leaveRoom() override {
    ++changes_;
    room_.reset();
  }
  void joinLobby() override { lobby_ = true; }
  void leaveLobby() override { lobby_ = false; }
  bool inLobby() const override { return lobby_; }
  const eng::RoomState* room() const override { return room_ ? &*room_ : nullptr; }
  int localActor() const override;
  bool isMasterClient() const override;
  void setRoomOpen(bool open) override;
  void setRoomVisible(bool visible) override;
  void setRoomProperties(const eng::Properties& props) override;
  void setMasterClient(int actor) override;
  void setStreamSettings(const eng::StreamSettings&) override {}
  uint64_t changeCount() const override { return changes_; }

  // Puts this device in a room with players (one of them local: its nickname and properties become
  // this device's own).
  void enterRoom(const eng::RoomState& room);
  // Takes the player with this nickname out of the room.
  void removePlayer(const std::string& nickname);

 private:
  eng::RoomListener* listener_ = nullptr;
  bool connected_ = true;
  bool lobby_ = false;
  std::string nickname_;
  eng::Properties local_;
  std::optional<eng::RoomState> room_;
  uint64_t changes_ = 1;  // grows with every change of the room or the local player
};
