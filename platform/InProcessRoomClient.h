#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/InProcessHub.h"
#include "platform/RoomService.h"

namespace eng {

// One device's room service on an in-process hub: what it asks goes to the hub stamped with the
// device's clock; what the hub answers changes this device's view of its connection and room when
// it is delivered. The local player's properties and the room's flags and properties that this
// device sets change its own view at once. At every network tick, while the device is the master
// client, it writes the state stream and sends the values when they differ from what it sent last.
class InProcessRoomClient : public RoomService {
 public:
  // The room service of device number device on hub.
  InProcessRoomClient(InProcessHub& hub, int device);

  void setListener(RoomListener* listener) override { listener_ = listener; }
  RoomListener* listener() const override { return listener_; }
  void connect(const ServiceSettings& settings) override;
  void disconnect() override;
  bool isConnected() const override { return connected_; }
  void setNickname(const std::string& nickname) override;
  const std::string& nickname() const override { return nickname_; }
  void setLocalProperties(const Properties& props) override;
  const Properties& localProperties() const override { return properties_; }
  void createRoom(const std::string& name, const RoomOptions& options) override;
  void joinRoom(const std::string& name) override;
  void joinRandomRoom() override;
  void leaveRoom() override;
  void joinLobby() override { inLobby_ = true; }
  void leaveLobby() override { inLobby_ = false; }
  bool inLobby() const override { return inLobby_; }
  const RoomState* room() const override { return inRoom_ ? &room_ : nullptr; }
  int localActor() const override { return inRoom_ ? actor_ : 0; }
  bool isMasterClient() const override { return inRoom_ && room_.masterActor == actor_; }
  void setRoomOpen(bool open) override;
  void setRoomVisible(bool visible) override;
  void setRoomProperties(const Properties& props) override;
  void setMasterClient(int actor) override;
  void setStreamSettings(const StreamSettings& settings) override { stream_ = settings; }

  // Applies an event of the hub to this device's view, then tells the listener.
  void deliver(const InProcessHub::Event& ev);
  // The frame at clock: at a network tick (rate per second, 0: the stream settings' rate) the master
  // client writes the stream.
  void tick(double clock, double rate);

 private:
  void send(InProcessHub::OpKind kind);
  void send(InProcessHub::Operation op);
  void sendAsPlayer(InProcessHub::Operation op);
  RoomPlayer* player(int actor);
  void leaveView();

  InProcessHub& hub_;
  int device_;
  RoomListener* listener_ = nullptr;
  bool connected_ = false;
  bool inLobby_ = false;
  bool inRoom_ = false;
  std::string nickname_;
  Properties properties_;
  RoomState room_;
  int actor_ = 0;
  StreamSettings stream_;
  int64_t lastTick_ = 0;
  std::vector<StreamValue> writing_;
  std::vector<StreamValue> lastSent_;
  bool sentAny_ = false;
};

}  // namespace eng
