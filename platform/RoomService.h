#pragma once

#include <cstdint>
#include <string>

#include "platform/RoomListener.h"
#include "platform/ServiceTypes.h"

namespace eng {

// The room-based realtime multiplayer service as the game uses it: a connection to a master server;
// rooms with a name, a player limit, open and visible flags and custom properties; join by name and
// random join; a lobby; players with a nickname and custom properties; a master client that can be
// handed over; and a per-object state stream that the master client writes each network tick and the
// others read, a value being sent only when it changed. Requests are answered later through the
// listener; what this device knows of its room is what the service has told it so far.
class RoomService {
 public:
  virtual ~RoomService() = default;

  // Sends events to listener (null: to nobody).
  virtual void setListener(RoomListener* listener) = 0;
  // The listener events go to, or null.
  virtual RoomListener* listener() const = 0;

  // Connects with settings; OnConnectedToMaster or OnDisconnected answers.
  virtual void connect(const ServiceSettings& settings) = 0;
  // Closes the connection (leaving any room).
  virtual void disconnect() = 0;
  // True while the connection is up (in a room or not).
  virtual bool isConnected() const = 0;

  // Sets the nickname other players see.
  virtual void setNickname(const std::string& nickname) = 0;
  // The nickname.
  virtual const std::string& nickname() const = 0;
  // Merges props into the local player's properties and publishes them; the local view changes at once.
  virtual void setLocalProperties(const Properties& props) = 0;
  // The local player's properties.
  virtual const Properties& localProperties() const = 0;

  // Creates a room called name (empty: the service picks a short name) and joins it.
  virtual void createRoom(const std::string& name, const RoomOptions& options) = 0;
  // Joins the room called name if it exists, is open and has a free place.
  virtual void joinRoom(const std::string& name) = 0;
  // Joins one of the open, visible rooms with a free place, or answers OnJoinRandomFailed.
  virtual void joinRandomRoom() = 0;
  // Leaves the room; OnLeftRoom, then OnConnectedToMaster, follow.
  virtual void leaveRoom() = 0;
  // Joins the lobby.
  virtual void joinLobby() = 0;
  // Leaves the lobby.
  virtual void leaveLobby() = 0;
  // True while in the lobby.
  virtual bool inLobby() const = 0;

  // The room this device is in, or null.
  virtual const RoomState* room() const = 0;
  // The local player's actor number in the room (0 outside a room).
  virtual int localActor() const = 0;
  // True when this device is the room's master client.
  virtual bool isMasterClient() const = 0;
  // Opens or closes the room to joins.
  virtual void setRoomOpen(bool open) = 0;
  // Shows or hides the room from random joins.
  virtual void setRoomVisible(bool visible) = 0;
  // Merges props into the room's properties and publishes them; the local view changes at once.
  virtual void setRoomProperties(const Properties& props) = 0;
  // Asks the service to make actor the master client.
  virtual void setMasterClient(int actor) = 0;
  // As setMasterClient, but only if no state stream tick and no master client change came in the
  // room after what this device has heard so far (a service that cannot tell asks plainly).
  virtual void setMasterClientIfCurrent(int actor) { setMasterClient(actor); }
  // Asks for the room and its whole kept stream again while connected: OnRejoinedRoom answers (a
  // service that cannot do this answers nothing).
  virtual void rewind() {}

  // How the state stream is written.
  virtual void setStreamSettings(const StreamSettings& settings) = 0;
  // Comes back, after the game restarted, to the room this player was in, with the resume token his
  // last session had: OnRejoinedRoom answers (with the room's whole kept stream), or OnDisconnected
  // when the service refuses. A service that cannot do this answers OnDisconnected.
  virtual void rejoin(const ServiceSettings& settings, const std::string& token) {
    (void)settings, (void)token;
    if (RoomListener* l = listener()) l->OnDisconnected("this service cannot rejoin a match");
  }
  // A count that grows whenever what this device knows of its room (its flags, properties and
  // players) or of its own player changes; the master client and the state stream are not counted.
  // 0 when the service keeps no such count.
  virtual uint64_t changeCount() const { return 0; }
  // The secret that lets this player come back after a restart, as it stands now (it changes with
  // every resume); empty when there is none.
  virtual const std::string& resumeToken() const {
    static const std::string none;
    return none;
  }
  // A count that moves whenever resumeToken may have changed, so that it is looked at only then.
  virtual uint64_t resumeTokenTurns() const { return 0; }
};

}  // namespace eng
