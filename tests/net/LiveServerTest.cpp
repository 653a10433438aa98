// The game's network client against a real ludo-server on a free loopback port, over real
// WebSocket connections: meeting, the stream and chat, and the network breaking under them.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "net/NetChatClient.h"
#include "net/WebSocketTransport.h"
#include "server/Server.h"
#include "tests/net/ClientFixture.h"
#include "tests/net/LoopbackProxy.h"
#include "tests/support/ServerThread.h"

namespace {

// ludo-server on its own thread, listening on a free loopback port, with a short resume grace.
class LiveServer {
 public:
  static constexpr double kGrace = 1.5;

  explicit LiveServer(const server::ServerLimits& limits = {}) : serving_(config(limits)) {}
  unsigned short port() const { return serving_.port(); }

 private:
  static server::ServerConfig config(const server::ServerLimits& limits) {
    server::ServerConfig c;
    c.limits = limits;
    c.limits.resumeGrace = kGrace;
    return c;
  }
  ServerThread serving_;
};

class LiveServerTest : public ::testing::Test {
 protected:
  static std::string url(unsigned short port) { return "ws://127.0.0.1:" + std::to_string(port); }

  // A device reaching the server at port (the server's own unless told) whose player is nick.
  Device& device(const std::string& nick, unsigned short port = 0) {
    auto& d = devices.emplace_back(std::make_unique<Device>(std::make_unique<net::WebSocketTransport>(),
                                                            testSettings(url(port ? port : server->port()))));
    d->rooms().setNickname(nick);
    d->connect();
    EXPECT_TRUE(until([&] { return d->game.has("master server"); })) << nick;
    return *d;
  }
  // Frames of real time for every device, as a front-end runs them, until done or seconds pass.
  bool until(const std::function<bool()>& done, double seconds = 5) {
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!done()) {
      auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration<double>(now - start).count() > seconds) return false;
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      for (auto& d : devices) d->services.pump(dt);
      for (auto& c : chats) c->service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void run(double seconds) {
    until([] { return false; }, seconds);
  }
  void meet(Device& a, Device& b, const std::string& name) {
    a.rooms().createRoom(name, {});
    ASSERT_TRUE(until([&] { return a.rooms().room() != nullptr; }));
    b.rooms().joinRoom(name);
    ASSERT_TRUE(until([&] { return b.rooms().room() && a.rooms().room()->players.size() == 2; }));
  }
  eng::ChatService& chat(Device& d, RecordingChat& heard) {
    chats.push_back(d.services.newChatClient(heard));
    chats.back()->connect("", "", "");
    return *chats.back();
  }

  // Starts again with a server of limits (before any device is made).
  void useLimits(const server::ServerLimits& limits) {
    devices.clear();
    server = std::make_unique<LiveServer>(limits);
  }

  std::unique_ptr<LiveServer> server = std::make_unique<LiveServer>();
  std::deque<std::unique_ptr<Device>> devices;
  std::vector<std::unique_ptr<eng::ChatService>> chats;
};

TEST_F(LiveServerTest, PlayersMeetByNameAndAtRandomAndTalkInTheirRoomOnly) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  Device& cid = device("Cid");
  Device& dot = device("Dot");
  meet(ann, bea, "Live");

  eng::RoomOptions snake;
  snake.customProperties["Type"] = std::string("Snake");
  cid.rooms().createRoom("", snake);
  ASSERT_TRUE(until([&] { return cid.rooms().room() != nullptr; }));
  dot.rooms().setLocalProperties({{"GameType", std::string("Snake")}});
  dot.rooms().joinRandomRoom();
  ASSERT_TRUE(until([&] { return dot.rooms().room() && cid.game.has("entered Dot"); }));
  EXPECT_EQ(dot.rooms().room()->name, cid.rooms().room()->name);

  ann.game.write = {std::string("Red"), true};
  ASSERT_TRUE(until([&] { return bea.game.has("read Red true"); }));
  run(0.3);
  EXPECT_EQ(bea.game.count("read Red true"), 1);
  EXPECT_FALSE(cid.game.has("read") || dot.game.has("read"));

  std::vector<RecordingChat> heard(4);
  std::vector<eng::ChatService*> clients;
  for (size_t i = 0; i < 4; ++i) clients.push_back(&chat(*devices[i], heard[i]));
  ASSERT_TRUE(until([&] { return heard[3].events == std::vector<std::string>{"connected"}; }));
  for (auto* c : clients) c->subscribe({"Quorvane"});
  ASSERT_TRUE(until([&] {
    for (auto& h : heard)
      if (h.events.back() != "subscribed Quorvane") return false;
    return true;
  }));
  clients[2]->publish("Quorvane", "Hi~YellowPanel");
  ASSERT_TRUE(until([&] { return heard[3].messages_.size() == 1 && heard[2].messages_.size() == 1; }));
  run(0.2);
  EXPECT_EQ(heard[3].messages_, std::vector<std::string>{"1: Hi~YellowPanel"});
  EXPECT_TRUE(heard[0].messages_.empty());
  EXPECT_TRUE(heard[1].messages_.empty());
}

TEST_F(LiveServerTest, ACutWithinTheGraceIsResumedUnnoticed) {
  LoopbackProxy proxy(server->port());
  Device& ann = device("Ann", proxy.port());
  Device& bea = device("Bea", proxy.port());
  meet(ann, bea, "Cut");
  ann.game.write = {std::string("t,3,f,n,dev,111111")};
  ASSERT_TRUE(until([&] { return bea.game.has("read t,3,f,n,dev,111111"); }));

  proxy.cutAll();
  ann.game.write = {std::string("f,3,t,RedGhuti1,dev,222222")};
  bea.rooms().setLocalProperties({{"col", std::string("Blue")}});
  ASSERT_TRUE(until([&] { return bea.game.has("read f,3,t,RedGhuti1,dev,222222"); }));
  ASSERT_TRUE(
      until([&] { return eng::PropertyText(ann.rooms().room()->players[1].properties, "col") == "Blue"; }));
  run(0.3);
  EXPECT_GE(ann.services.client().session().resumes(), 1);
  EXPECT_GE(bea.services.client().session().resumes(), 1);
  EXPECT_EQ(bea.game.count("read t,3,f,n,dev,111111"), 1);
  EXPECT_EQ(bea.game.count("read f,3,t,RedGhuti1,dev,222222"), 1);
  for (Device* d : {&ann, &bea}) {
    EXPECT_FALSE(d->game.has("disconnected"));
    EXPECT_FALSE(d->game.has("gone"));
    EXPECT_TRUE(d->rooms().isConnected());
  }
}

// Each resume hands out a new token, which the next resume must use.
TEST_F(LiveServerTest, TwoCutsInARowAreBothResumed) {
  LoopbackProxy proxy(server->port());
  Device& ann = device("Ann", proxy.port());
  Device& bea = device("Bea", proxy.port());
  meet(ann, bea, "Twice");
  for (const std::string& record : {std::string("t,3,f,n,dev,111111"), std::string("t,4,t,n,dev,222222")}) {
    proxy.cutAll();
    ann.game.write = {record};
    ASSERT_TRUE(until([&] { return bea.game.has("read " + record); })) << record;
    run(0.3);
  }
  EXPECT_GE(ann.services.client().session().resumes(), 2);
  for (Device* d : {&ann, &bea}) {
    EXPECT_FALSE(d->game.has("disconnected"));
    EXPECT_TRUE(d->rooms().isConnected());
  }
}

TEST_F(LiveServerTest, AfterTheGraceTheDropIsADepartureForBoth) {
  LoopbackProxy proxy(server->port());
  Device& ann = device("Ann", proxy.port());
  Device& bea = device("Bea");
  meet(ann, bea, "Gone");
  proxy.setRefusing(true);
  proxy.cutAll();
  run(LiveServer::kGrace - 0.5);
  EXPECT_FALSE(ann.game.has("disconnected"));
  EXPECT_FALSE(bea.game.has("gone"));
  ASSERT_TRUE(until([&] { return ann.game.has("disconnected") && bea.game.has("gone Ann"); }, 3));
  EXPECT_EQ(ann.rooms().room(), nullptr);
  EXPECT_TRUE(bea.rooms().isMasterClient());

  proxy.setRefusing(false);
  ann.connect();
  EXPECT_TRUE(until([&] { return ann.game.count("master server") == 2; }));
}

// The master writes a new stream value every frame, far faster than a connection may send, and
// sets its properties in a burst too: the other device reads the values in order up to the last
// one and sees the last properties, and the server refuses nothing. Against the default limits and
// against a server whose welcome announces tighter ones.
TEST_F(LiveServerTest, ABurstBeyondTheRateArrivesWithItsLastValuesAndNothingIsRefused) {
  server::ServerLimits tight;
  tight.messagesPerSecond = 10;
  tight.messageBurst = 12;
  for (const server::ServerLimits& limits : {server::ServerLimits{}, tight}) {
    SCOPED_TRACE("messages per second " + std::to_string(limits.messagesPerSecond));
    useLimits(limits);
    Device& ann = device("Ann");
    Device& bea = device("Bea");
    std::vector<std::string> notes;
    ann.services.setLog([&](const std::string& line) { notes.push_back(line); });
    meet(ann, bea, "Burst");
    ann.rooms().setStreamSettings({0, true});  // a tick every frame
    for (int i = 1; i <= 20; ++i) ann.rooms().setLocalProperties({{"step", i}});
    int written = 0;
    until([&] {
      ann.game.write = {std::to_string(++written)};
      return written == 500;
    });
    ASSERT_EQ(written, 500);
    ASSERT_TRUE(until([&] { return bea.game.has("read 500"); }, 10));
    ASSERT_TRUE(until([&] {
      const eng::Properties& props = bea.rooms().room()->players[0].properties;
      auto step = props.find("step");
      return step != props.end() && step->second == eng::PropertyValue(20);
    }));
    run(1.5);  // long enough for a refused message to be told
    int last = 0;
    for (const std::string& e : bea.game.events) {
      if (e.rfind("read ", 0) != 0) continue;
      int value = std::stoi(e.substr(5));
      EXPECT_GT(value, last) << "read out of order or twice";
      last = value;
    }
    EXPECT_EQ(last, 500);
    EXPECT_EQ(notes, std::vector<std::string>{});
    EXPECT_FALSE(ann.game.has("disconnected"));
    EXPECT_TRUE(ann.rooms().isConnected());
  }
}

// Chat texts beyond what the server takes in a row: every text the client says it sent arrives,
// and the client refuses the others at once instead of losing them on the way.
TEST_F(LiveServerTest, ChatBeyondItsRateIsRefusedHereAndNothingSentIsLost) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea, "Chat");
  RecordingChat annHeard, beaHeard;
  eng::ChatService& annChat = chat(ann, annHeard);
  eng::ChatService& beaChat = chat(bea, beaHeard);
  ASSERT_TRUE(until([&] { return !annHeard.events.empty() && !beaHeard.events.empty(); }));
  annChat.subscribe({"Quorvane"});
  beaChat.subscribe({"Quorvane"});
  ASSERT_TRUE(until([&] {
    return annHeard.events.back() == "subscribed Quorvane" && beaHeard.events.back() == "subscribed Quorvane";
  }));

  std::vector<std::string> sent;
  for (int i = 1; i <= 8; ++i) {
    std::string text = "m" + std::to_string(i) + "~RedPanel";
    if (annChat.publish("Quorvane", text)) sent.push_back("1: " + text);
  }
  EXPECT_GE(sent.size(), 3u);
  EXPECT_LT(sent.size(), 8u);
  run(1.5);
  EXPECT_EQ(beaHeard.messages_, sent);
  EXPECT_EQ(annHeard.messages_, sent);

  // Given time, the budget refills and a text goes again.
  ASSERT_TRUE(annChat.publish("Quorvane", "again~RedPanel"));
  ASSERT_TRUE(until([&] { return beaHeard.messages_.size() == sent.size() + 1; }));
  EXPECT_EQ(beaHeard.messages_.back(), "1: again~RedPanel");
}

TEST_F(LiveServerTest, NothingListeningIsADisconnection) {
  unsigned short unused;
  {
    LoopbackProxy probe(server->port());
    unused = probe.port();
  }
  auto& d = devices.emplace_back(
      std::make_unique<Device>(std::make_unique<net::WebSocketTransport>(), testSettings(url(unused))));
  d->connect();
  ASSERT_TRUE(until([&] { return d->game.has("disconnected"); }, 3));
  EXPECT_FALSE(d->rooms().isConnected());
  EXPECT_FALSE(d->game.has("master server"));
}

}  // namespace
