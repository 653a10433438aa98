// Fuzzes the game's network client with what a server might send: each line of the input is one
// message from the server after its welcome, and a line "!cut" breaks the connection (the client
// then resumes on a new one, where the fuzz goes on). Whatever arrives, the client's view of its
// room stays sound, the game hears of a room only while it has one, and everything the client
// sends is a well-formed message.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "net/Codec.h"
#include "net/NetServices.h"
#include "platform/ChatListener.h"
#include "platform/RoomListener.h"

namespace {

// The server's end of the client's connections: says what the fuzz says, checks what it is sent.
class FuzzTransport : public net::Transport {
 public:
  struct End : net::Link {
    explicit End(FuzzTransport& t) : transport(t) {}
    ~End() override {
      if (transport.current == this) transport.current = nullptr;
    }
    void send(std::string text) override {
      FuzzCheck::That(net::Codec::parse(text).has_value(), "the client sends only well-formed messages");
    }
    void ping() override {}
    void close(int) override {}
    FuzzTransport& transport;
  };

  std::unique_ptr<net::Link> open(const net::ServerAddress&, net::LinkListener& l) override {
    auto end = std::make_unique<End>(*this);
    current = end.get();
    listener = &l;
    fresh = true;
    return end;
  }
  void poll() override {
    if (!current || !fresh) return;
    fresh = false;
    listener->onOpen();
  }
  // Gives the open connection text from the server; false when none is open.
  bool say(const std::string& text) {
    if (!current || fresh) return false;
    listener->onText(text);
    return true;
  }

  End* current = nullptr;
  net::LinkListener* listener = nullptr;
  bool fresh = false;
};

// The game's side: it checks the room view at every event and asks for more, as a game would.
class Game : public eng::RoomListener, public eng::ChatListener {
 public:
  explicit Game(eng::RoomService& rooms) : rooms(rooms) {}

  void Check() const {
    const eng::RoomState* room = rooms.room();
    FuzzCheck::That(room || !rooms.isMasterClient(), "no master client outside a room");
    FuzzCheck::That(room || rooms.localActor() == 0, "no actor number outside a room");
    if (!room) return;
    std::set<int> actors;
    int locals = 0;
    for (const auto& p : room->players) {
      FuzzCheck::That(actors.insert(p.actor).second, "each actor is in the room once");
      if (p.isLocal) ++locals;
    }
    FuzzCheck::That(locals <= 1, "at most one player is this device's");
  }

  void OnConnectedToMaster() override { Check(); }
  void OnDisconnected(const std::string&) override {
    FuzzCheck::That(!rooms.room() && !rooms.isConnected(), "a disconnection leaves no room");
  }
  void OnJoinedRoom() override {
    FuzzCheck::That(rooms.room() != nullptr, "joined means in a room");
    Check();
    rooms.setRoomProperties({{"Type", std::string("Ludo")}});
    rooms.setMasterClient(rooms.localActor());
  }
  void OnLeftRoom() override { FuzzCheck::That(!rooms.room(), "left means in no room"); }
  void OnPlayerEnteredRoom(const eng::RoomPlayer&) override {
    FuzzCheck::That(rooms.room() != nullptr, "a player enters the room this device is in");
    Check();
  }
  void OnPlayerLeftRoom(const eng::RoomPlayer&) override {
    FuzzCheck::That(rooms.room() != nullptr, "a player leaves the room this device is in");
    Check();
  }
  void OnMasterClientSwitched(int) override {
    FuzzCheck::That(rooms.room() != nullptr, "a master of a room");
  }
  void OnJoinRandomFailed(eng::RoomError, const std::string&) override { rooms.createRoom("", {}); }
  void OnStreamWrite(std::vector<eng::StreamValue>& out) override {
    out.emplace_back(std::string("t,6,f,n,1,2"));
  }
  void OnStreamRead(const std::vector<eng::StreamValue>&) override {
    FuzzCheck::That(rooms.room() != nullptr, "the stream is read in a room");
  }
  void OnGetMessages(const std::string&, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override {
    FuzzCheck::That(senders.size() == messages.size(), "every chat text has its sender");
  }

  eng::RoomService& rooms;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = FuzzCheck::Text(data, size);
  auto transport = std::make_unique<FuzzTransport>();
  FuzzTransport& server = *transport;
  net::ClientSettings settings;
  settings.service.appId = "fuzz";
  settings.service.appVersion = "1";
  net::NetServices services(std::move(transport), settings);
  Game game(services.rooms());
  services.rooms().setListener(&game);
  auto chat = services.newChatClient(game);

  services.rooms().setNickname("Ann");
  services.rooms().connect(services.settings());
  services.pump(0.01);
  server.say(R"({"t":"welcome","v":1,"token":"k","grace":20})");
  services.pump(0.01);
  chat->connect("fuzz", "1", "Ann");
  chat->service();
  chat->subscribe({"Quorvane"});
  services.rooms().joinRandomRoom();

  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    const std::string line = input.substr(start, end - start);
    start = end + 1;
    if (line == "!cut") {
      services.cutConnection();
    } else if (!server.say(line)) {
      services.pump(0.3);  // between connections: the client opens its next one
      server.say(line);
    }
    services.pump(0.05);
    chat->service();
    game.Check();
    chat->publish("Quorvane", "Hi~RedPanel");
  }
  return 0;
}
