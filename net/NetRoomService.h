#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/ClientSettings.h"
#include "net/Codec.h"
#include "net/Session.h"
#include "net/SessionListener.h"
#include "net/Transport.h"
#include "platform/RoomService.h"

namespace net {

class NetChatClient;

// The room service over ludo-server: the game's requests become protocol messages, and the
// server's answers and room events, kept in arrival order, reach the game's listener when pumped,
// each applied to this device's view of its room just before the listener hears of it. The state
// stream is written at the configured ticks while this device is the master client, only when it
// changed; a tick that must wait for the server's message rate is replaced by a newer one, so the
// newest values always go out. A chat text over the server's chat rate is refused at once. After a short drop
// the session resumes; whatever may have been lost on the way to the server then (unanswered requests, the
// latest properties, the last stream values, chat texts not yet seen back) is sent again, so the game notices
// nothing. The chat clients share this one connection: the server delivers chat within the room.
class NetRoomService : public eng::RoomService, private SessionListener {
 public:
  using Json = Codec::Json;

  // A service reaching the server of settings through transport.
  NetRoomService(Transport& transport, const ClientSettings& settings);
  NetRoomService(const NetRoomService&) = delete;
  NetRoomService& operator=(const NetRoomService&) = delete;
  ~NetRoomService() override;

  void setListener(eng::RoomListener* listener) override { listener_ = listener; }
  eng::RoomListener* listener() const override { return listener_; }
  void connect(const eng::ServiceSettings& settings) override;
  void disconnect() override;
  bool isConnected() const override { return session_.connected(); }
  void setNickname(const std::string& nickname) override;
  const std::string& nickname() const override { return nickname_; }
  void setLocalProperties(const eng::Properties& props) override;
  const eng::Properties& localProperties() const override { return properties_; }
  void createRoom(const std::string& name, const eng::RoomOptions& options) override;
  void joinRoom(const std::string& name) override;
  void joinRandomRoom() override;
  void leaveRoom() override;
  void joinLobby() override;
  void leaveLobby() override;
  bool inLobby() const override { return inLobby_; }
  const eng::RoomState* room() const override { return room_ ? &*room_ : nullptr; }
  int localActor() const override { return room_ ? actor_ : 0; }
  bool isMasterClient() const override { return room_ && room_->masterActor == actor_; }
  uint64_t changeCount() const override { return changes_; }
  void setRoomOpen(bool open) override;
  void setRoomVisible(bool visible) override;
  void setRoomProperties(const eng::Properties& props) override;
  void setMasterClient(int actor) override;
  void setMasterClientIfCurrent(int actor) override;
  void rewind() override;
  void setStreamSettings(const eng::StreamSettings& settings) override { stream_ = settings; }
  void rejoin(const eng::ServiceSettings& settings, const std::string& token) override;
  const std::string& resumeToken() const override { return session_.token(); }
  uint64_t resumeTokenTurns() const override { return session_.tokenTurns(); }

  // Lets dt seconds pass: input and output, then every event that arrived goes to the listener,
  // then the state stream is written if a tick is due.
  void pump(double dt);
  // Cuts the connection as a network fault would; the session resumes by itself.
  void cut() { session_.cut(); }
  // The player's session on the server.
  const Session& session() const { return session_; }
  // Sends the client's notes (refusals, drops, resumes) to log.
  void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

  // Chat over this connection (used by NetChatClient).
  // Registers a chat client to hear chat events.
  void addChat(NetChatClient& chat);
  // Forgets a chat client.
  void removeChat(NetChatClient& chat);
  // Asks for channels on behalf of chat; false when not connected.
  bool subscribeChat(NetChatClient& chat, const std::vector<std::string>& channels);
  // Publishes text on channel; false when not connected or over the server's chat rate.
  bool publishChat(const std::string& channel, const std::string& text);

 private:
  // Something that arrived for the game: a session change or a server message.
  struct Inbound {
    enum class Kind { Up, Message, Lost, Refusal, Stream, Master } kind;
    Json message;
    std::string cause;
    NetChatClient* chat = nullptr;  // the client a chatSubscribed answers
    std::vector<eng::StreamValue> values = {};  // a relayed stream tick's values (kept without a tree)
    int actor = 0;                              // a master client event's new master
    uint64_t seq = 0;                           // a stream tick's or master event's place in the room
  };
  // A request whose answer has not come yet (sent again after a resume if it may have been lost).
  struct Pending {
    std::string type;  // the request's message type
    Json message;
    uint64_t number;  // its number with the session, which sends it itself while it waits there
    NetChatClient* chat = nullptr;
  };
  // A chat text on its way, until the server sends it back to us.
  struct PendingChat {
    std::string channel;
    std::string text;
    uint64_t number;  // as for a request
  };

  void onUp() override;
  void onMessage(const Json& message) override;
  void onStream(Codec::RelayedTick tick) override;
  void onMaster(Codec::MasterEvent event) override;
  void onResumed() override;
  void onLost(const std::string& cause) override;

  // Keeps the books of what reached the server (answered requests, chat seen back, values others
  // changed since) as a message arrives, before the game hears of it.
  void settle(Inbound& in);
  void deliver(Inbound& in);
  void apply(const std::string& type, const Json& message, NetChatClient* chat);
  void request(const std::string& type, Json message, NetChatClient* chat = nullptr);
  // Answers a request that could not be sent, at the next pump.
  void refuseLater(const std::string& type, const std::string& message);
  // The first pending request of one of types, taken out; none when there is none.
  std::optional<Pending> answered(std::initializer_list<const char*> types);
  // After a resume: what may have been lost on its way to the server goes again.
  void sendAgain();
  // The player's and the room's settings and the last stream values, again.
  void sendState();
  // The player's settings (lobby, nickname, properties), again.
  void sendPlayerState();
  // Sends a change of the player's properties (or the whole table, when a change still waits).
  void sendProps(const eng::Properties& changed);
  // What this device set in its room and the last stream values, again (when in a room).
  void sendRoomState();
  void writeStream();
  // Sends the last stream values, replacing a tick that still waits to go out.
  void sendStream();
  // Forgets what this device set in a room it is leaving or has left.
  void forgetRoomBooks();
  // Takes the room and the local actor of a "joined" or "rejoined" message (what names it in the
  // log); false, with a log line, when they cannot be read.
  bool takeRoom(const Json& m, const char* what);
  eng::RoomPlayer* player(int actor);
  eng::RoomPlayer* localPlayer() { return player(actor_); }
  void note(const std::string& line) {
    if (log_) log_(line);
  }

  ClientSettings settings_;
  Session session_;
  eng::RoomListener* listener_ = nullptr;
  std::function<void(const std::string&)> log_;
  std::deque<Inbound> inbox_;

  std::string nickname_;
  eng::Properties properties_;
  uint64_t propsNumber_ = 0;  // the last properties message, with the session
  uint64_t changes_ = 1;      // grows with every change of the room, its players or this player
  bool inLobby_ = false;
  std::optional<eng::RoomState> room_;
  int actor_ = 0;
  bool leaving_ = false;
  bool inRoomOnServer_ = false;  // as far as the messages received so far tell

  std::deque<Pending> pending_;
  std::deque<PendingChat> pendingChat_;
  std::set<std::string> channels_;  // the channels the server has confirmed
  std::vector<NetChatClient*> chats_;

  // What this device set in its room, sent again after a resume unless someone changed it since.
  eng::Properties myRoomProps_;
  std::optional<bool> myOpen_, myVisible_;
  int askedMaster_ = 0;
  double askedMasterAt_ = 0;
  std::optional<uint64_t> askedMasterSeen_;  // the room event the request named, when it names one
  uint64_t heardSeq_ = 0;                     // the last room event handed to the listener

  bool rejoining_ = false;  // a rejoin after a restart waits for its room
  eng::StreamSettings stream_;
  double sinceTick_ = 0;
  std::vector<eng::StreamValue> lastStream_;
  std::vector<eng::StreamValue> scratch_;
};

}  // namespace net
