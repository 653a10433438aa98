#pragma once

#include <string>
#include <vector>

#include "platform/ServiceTypes.h"

namespace eng {

// What the room service tells the game. Every call arrives on the world's thread at the start of a
// frame, before any component's update.
class RoomListener {
 public:
  virtual ~RoomListener() = default;
  // The connection to the master server is up: after connecting, and after every room left.
  virtual void OnConnectedToMaster() {}
  // The connection is gone (cause says why, for the log).
  virtual void OnDisconnected(const std::string& cause) { (void)cause; }
  // A room this device asked for was created (the joined event follows).
  virtual void OnCreatedRoom() {}
  // A room creation was refused.
  virtual void OnCreateRoomFailed(RoomError error, const std::string& message) { (void)error, (void)message; }
  // This device is in a room now.
  virtual void OnJoinedRoom() {}
  // A join by name was refused.
  virtual void OnJoinRoomFailed(RoomError error, const std::string& message) { (void)error, (void)message; }
  // A random join found no open room.
  virtual void OnJoinRandomFailed(RoomError error, const std::string& message) { (void)error, (void)message; }
  // This device has left its room.
  virtual void OnLeftRoom() {}
  // Another player came into the room.
  virtual void OnPlayerEnteredRoom(const RoomPlayer& player) { (void)player; }
  // Another player left the room (or lost the connection).
  virtual void OnPlayerLeftRoom(const RoomPlayer& player) { (void)player; }
  // Another device changed its player's nickname or custom properties (changed: the keys set).
  virtual void OnPlayerPropertiesUpdate(const RoomPlayer& player, const Properties& changed) {
    (void)player, (void)changed;
  }
  // Another device changed the room's custom properties (changed: the keys set).
  virtual void OnRoomPropertiesUpdate(const Properties& changed) { (void)changed; }
  // The room's master client is now actor.
  virtual void OnMasterClientSwitched(int actor) { (void)actor; }
  // A network tick while this device is the master client: append the values to send, in order.
  virtual void OnStreamWrite(std::vector<StreamValue>& out) { (void)out; }
  // The master client's values of one tick, in the order written.
  virtual void OnStreamRead(const std::vector<StreamValue>& in) { (void)in; }
  // This device is back in the room it was in before the game restarted: the room's view is there
  // again, and ticks holds every tick of the state stream the room kept, oldest first.
  virtual void OnRejoinedRoom(const std::vector<StreamTick>& ticks) { (void)ticks; }
  // The service did not relay this device's last stream values: another device had become the
  // master client before they reached it, so nobody else saw them.
  virtual void OnStreamRefused() {}
  // Another player lost his connection and keeps his place for grace seconds.
  virtual void OnPlayerAway(int actor, double grace) { (void)actor, (void)grace; }
  // A player who had lost his connection is back.
  virtual void OnPlayerBack(int actor) { (void)actor; }
};

}  // namespace eng
