// The game's network client against ludo-server's room rules in the same process, every device
// stepped in turn on this one thread: what arrives in which frame, the delay, cuts and refusals, and
// the same run giving the same events every time.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/InProcessServer.h"
#include "net/InProcessServices.h"
#include "tests/net/ClientFixture.h"

namespace {

// One device: its services on the server and what its game hears, each line stamped with the
// frame it was heard in.
struct Player {
  Player(net::InProcessServer& server, const std::string& nick) : services(server.connectDevice(kService)) {
    services->rooms().setListener(&game);
    services->rooms().setNickname(nick);
  }
  eng::RoomService& rooms() { return services->rooms(); }
  void connect() { rooms().connect(kService); }

  static inline const eng::ServiceSettings kService{"ludo-test", "ludo-test", "1.0", ""};
  std::unique_ptr<net::InProcessServices> services;
  RecordingRooms game;
};

class InProcessTransportTest : public ::testing::Test {
 protected:
  static net::InProcessServer::Settings quick() {
    net::InProcessServer::Settings s;
    s.limits.resumeGrace = 3;
    s.client.retryInterval = 0.25;
    s.client.pingAfter = 0.5;
    s.client.deadAfter = 1.5;
    return s;
  }

  explicit InProcessTransportTest(net::InProcessServer::Settings settings = quick()) : server(settings) {}

  // A device whose player is called nick, connected unless told otherwise.
  Player& player(const std::string& nick, bool connect = true) {
    Player& p = *players.emplace_back(std::make_unique<Player>(server, nick));
    if (connect) {
      p.connect();
      EXPECT_TRUE(until([&] { return p.game.has("master server"); }));
    }
    return p;
  }
  // One frame of dt on every device, in the order given (all of them, first to last, by default).
  void frame(double dt = kFrame, std::vector<size_t> order = {}) {
    if (order.empty())
      for (size_t i = 0; i < players.size(); ++i) order.push_back(i);
    for (size_t i : order) players[i]->services->pump(dt);
    ++frames;
  }
  bool until(const std::function<bool()>& done, double seconds = 5) {
    for (double t = 0; t < seconds && !done(); t += kFrame) frame();
    return done();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) frame();
  }
  // a creates the room name for Ludo and b joins it.
  void meet(Player& a, Player& b, const std::string& name = "den") {
    eng::RoomOptions options;
    options.customProperties["Type"] = std::string("Ludo");
    a.rooms().createRoom(name, options);
    ASSERT_TRUE(until([&] { return a.rooms().room() != nullptr; }));
    b.rooms().joinRoom(name);
    ASSERT_TRUE(until([&] { return b.rooms().room() && a.rooms().room()->players.size() == 2; }));
  }

  static constexpr double kFrame = 0.05;
  net::InProcessServer server;
  std::deque<std::unique_ptr<Player>> players;
  int frames = 0;
};

TEST_F(InProcessTransportTest, PlayersMeetByNameAndAtRandomWhereTheirGameIsPlayed) {
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  Player& cid = player("Cid");
  Player& dot = player("Dot");
  meet(ann, bea);
  EXPECT_EQ(ann.game.events, (std::vector<std::string>{"master server", "created", "joined", "entered Bea"}));
  EXPECT_EQ(bea.game.events, (std::vector<std::string>{"master server", "joined"}));
  EXPECT_EQ(bea.rooms().room()->masterActor, ann.rooms().localActor());

  // Two rooms with a free place, one of each game: a random join goes to the joiner's game.
  eng::RoomOptions snake;
  snake.customProperties["Type"] = std::string("Snake");
  cid.rooms().createRoom("", snake);
  ann.rooms().setRoomOpen(true);
  bea.rooms().leaveRoom();
  ASSERT_TRUE(until([&] { return cid.rooms().room() && ann.rooms().room()->players.size() == 1; }));
  for (const char* game : {"Snake", "Ludo"}) {
    SCOPED_TRACE(game);
    Player& joiner = std::string(game) == "Snake" ? dot : bea;
    joiner.rooms().setLocalProperties({{"GameType", std::string(game)}});
    joiner.rooms().joinRandomRoom();
    ASSERT_TRUE(until([&] { return joiner.rooms().room() != nullptr; }));
    EXPECT_EQ(eng::PropertyText(joiner.rooms().room()->properties, "Type"), game);
  }
  EXPECT_EQ(server.gauges().rooms, 2u);
}

// At delay 0 what a device sends in frame k is answered on every device in frame k + 1, whichever
// device steps first; the delay holds it back by as much of the devices' clocks.
TEST_F(InProcessTransportTest, AMessageArrivesInTheNextFrameOrAfterTheDelay) {
  struct Case {
    double delay;
    std::vector<size_t> order;
    int frames;  // after the one in which the request was made
  } cases[] = {
      {0, {0, 1}, 1},
      {0, {1, 0}, 1},
      {0.18, {0, 1}, 4},  // heard in the first frame whose clock is past it
      {0.18, {1, 0}, 4},
  };
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  meet(ann, bea);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", device " << c.order[0] << " first");
    server.setDelay(c.delay);
    const std::string value = "v" + std::to_string(++n);
    ann.rooms().setLocalProperties({{"col", value}});
    int waited = 0;
    while (eng::PropertyText(bea.rooms().room()->players[0].properties, "col") != value && waited < 20) {
      frame(kFrame, c.order);
      ++waited;
    }
    EXPECT_EQ(waited, c.frames);
  }
}

TEST_F(InProcessTransportTest, TheStreamFlowsFromTheMasterInOrderThroughJitter) {
  server.setDelay(0.1);
  server.setJitter(0.3);
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  meet(ann, bea);
  ann.rooms().setStreamSettings({20, true});
  bea.game.write = {std::string("not the master")};
  for (int i = 1; i <= 40; ++i) {
    ann.game.write = {i};
    frame();
  }
  run(2);
  std::vector<std::string> read;
  for (const std::string& e : bea.game.events)
    if (e.rfind("read", 0) == 0) read.push_back(e);
  ASSERT_FALSE(read.empty());
  EXPECT_EQ(read.back(), "read 40");
  for (size_t i = 1; i < read.size(); ++i)
    EXPECT_LT(std::stoi(read[i - 1].substr(5)), std::stoi(read[i].substr(5))) << "a value came back late";
  EXPECT_FALSE(ann.game.has("read"));
}

TEST_F(InProcessTransportTest, TheNetworkTickRateOverridesTheGamesStreamSettings) {
  net::InProcessServer::Settings s = quick();
  s.tickRate = 5;
  net::InProcessServer slow(s);
  Player ann(slow, "Ann"), bea(slow, "Bea");
  auto step = [&] {
    ann.services->pump(kFrame);
    bea.services->pump(kFrame);
  };
  for (Player* p : {&ann, &bea}) p->connect();
  for (int i = 0; i < 3; ++i) step();
  ann.rooms().createRoom("den", {});
  for (int i = 0; i < 10; ++i) step();
  bea.rooms().joinRoom("den");
  for (int i = 0; i < 10; ++i) step();
  ASSERT_NE(bea.rooms().room(), nullptr);
  ann.rooms().setStreamSettings({20, true});  // the game asks for 20 ticks a second
  for (int i = 1; i <= 40; ++i) {             // two seconds, a new value every frame
    ann.game.write = {i};
    step();
  }
  int reads = 0;
  for (const std::string& e : bea.game.events) reads += e.rfind("read", 0) == 0;
  EXPECT_GE(reads, 9);
  EXPECT_LE(reads, 11);
}

TEST_F(InProcessTransportTest, ChatReachesTheRoomWithTheSenderNumberedByTheServer) {
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  Player& cid = player("Cid");
  meet(ann, bea);
  std::vector<RecordingChat> heard(3);
  std::vector<std::unique_ptr<eng::ChatService>> chats;
  for (size_t i = 0; i < 3; ++i) {
    chats.push_back(players[i]->services->newChatClient(heard[i]));
    chats[i]->connect("ludo-test", "1.0", "an impostor");
  }
  auto serviced = [&](int n) {
    for (int i = 0; i < n; ++i) {
      frame();
      for (auto& c : chats) c->service();
    }
  };
  serviced(1);
  for (auto& c : chats) EXPECT_TRUE(c->subscribe({"Quorvane"}));
  serviced(3);
  EXPECT_TRUE(chats[1]->publish("Quorvane", "Hi~BluePanel"));
  chats[2]->publish("Quorvane", "from no room");
  serviced(3);
  EXPECT_EQ(heard[0].messages_, std::vector<std::string>{"2: Hi~BluePanel"});
  EXPECT_EQ(heard[1].messages_, std::vector<std::string>{"2: Hi~BluePanel"});
  EXPECT_TRUE(heard[2].messages_.empty());
  EXPECT_FALSE(cid.game.has("disconnected")) << "a text from no room is refused, not the connection";
}

// A cut connection resumes within the grace and nobody notices; refused resumes past the grace
// are a departure for both.
TEST_F(InProcessTransportTest, ACutConnectionResumesUnlessTheServerRefusesItPastTheGrace) {
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  meet(ann, bea);
  ann.game.write = {std::string("before")};
  ASSERT_TRUE(until([&] { return bea.game.has("read before"); }));

  server.dropConnection(0);
  ann.game.write = {std::string("after")};
  ASSERT_TRUE(until([&] { return bea.game.has("read after"); }));
  EXPECT_EQ(ann.services->client().session().resumes(), 1);
  EXPECT_EQ(server.counters().cuts, 1u);
  EXPECT_FALSE(ann.game.has("disconnected"));
  EXPECT_FALSE(bea.game.has("gone"));

  server.setRefuseConnections(true);
  server.dropConnection(1);
  run(2);
  EXPECT_FALSE(bea.game.has("disconnected")) << "still within the grace";
  EXPECT_FALSE(ann.game.has("gone"));
  ASSERT_TRUE(until([&] { return bea.game.has("disconnected") && ann.game.has("gone Bea"); }, 3));
  EXPECT_GT(server.counters().refused, 0u);
  EXPECT_EQ(ann.rooms().room()->players.size(), 1u);
}

// A device that stops reading while the other keeps streaming is cut once more waits for it than
// the server lets wait for a slow reader; having missed more than the server keeps for a resume, it
// is told so when it reads again, and the other sees it leave.
TEST_F(InProcessTransportTest, ADeviceThatStopsReadingIsCutAndLosesItsPlaceWhenItMissedTooMuch) {
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  meet(ann, bea);
  ann.rooms().setStreamSettings({0, true});  // a tick every frame
  const size_t limit = server.settings().limits.maxQueuedMessages;
  for (size_t i = 1; i <= limit; ++i) {
    ann.game.write = {static_cast<int>(i)};
    ann.services->pump(kFrame);  // Bea's world is not stepped
  }
  EXPECT_EQ(server.counters().slowCuts, 0u) << "as many as may wait are waiting";
  for (int i : {-1, -2}) {  // the last tick reaches the server at the next frame
    ann.game.write = {i};
    ann.services->pump(kFrame);
  }
  EXPECT_EQ(server.counters().slowCuts, 1u);
  ASSERT_TRUE(until([&] { return bea.game.has("disconnected") && ann.game.has("gone Bea"); }));
  // Missing more than the allowance while away, the player left at once: nobody is left to resume.
  EXPECT_NE(bea.game.events.back().find("no such player to resume"), std::string::npos) << bea.game.events.back();
  EXPECT_FALSE(bea.game.has("read")) << "nothing that waited was read after the cut";
}

TEST_F(InProcessTransportTest, ARefusedConnectionIsADisconnectionAndALaterOneIsTaken) {
  server.setRefuseConnections(true);
  Player& ann = player("Ann", false);
  ann.connect();
  ASSERT_TRUE(until([&] { return ann.game.has("disconnected"); }));
  EXPECT_FALSE(ann.game.has("master server"));
  EXPECT_FALSE(ann.rooms().isConnected());

  server.setRefuseConnections(false);
  run(1);  // the client's pause between two attempts
  ann.connect();
  EXPECT_TRUE(until([&] { return ann.game.has("master server"); }));
  EXPECT_EQ(server.gauges().connections, 1u);
}

// The rules' timers run at the first poll after anything reached them, even while no time passes:
// a cut player with no grace to resume leaves at once.
class NoGraceTest : public InProcessTransportTest {
 protected:
  static net::InProcessServer::Settings noGrace() {
    net::InProcessServer::Settings s = quick();
    s.limits.resumeGrace = 0;
    return s;
  }
  NoGraceTest() : InProcessTransportTest(noGrace()) {}
};

TEST_F(NoGraceTest, ACutPlayerLeavesAtTheNextPollBeforeTheClockMoves) {
  Player& ann = player("Ann");
  Player& bea = player("Bea");
  meet(ann, bea);
  ASSERT_EQ(server.gauges().players, 2u);
  server.dropConnection(1);
  EXPECT_EQ(server.gauges().waitingForResume, 1u);
  ann.services->pump(0);
  EXPECT_EQ(server.gauges().waitingForResume, 0u);
  EXPECT_EQ(server.gauges().players, 1u);
  EXPECT_TRUE(until([&] { return ann.game.has("gone Bea"); }));
}

// The server's limits are the rules' own: a third player finds a two-player room full, and a server
// of one connection turns the second away.
TEST(InProcessLimits, TheServersLimitsAreTheRoomRules) {
  net::InProcessServer::Settings s;
  s.limits.maxConnections = 1;
  net::InProcessServer server(s);
  Player ann(server, "Ann"), bea(server, "Bea");
  ann.connect();
  bea.connect();
  for (int i = 0; i < 10; ++i) {
    ann.services->pump(0.05);
    bea.services->pump(0.05);
  }
  EXPECT_TRUE(ann.game.has("master server"));
  EXPECT_TRUE(bea.game.has("disconnected"));
  EXPECT_FALSE(bea.game.has("master server"));
}

// Everything a run of three devices heard, with jitter, random joins and a cut: the same every time.
std::vector<std::string> OneRun(uint64_t seed) {
  net::InProcessServer::Settings s;
  s.seed = seed;
  s.delay = 0.1;
  s.jitter = 0.2;
  s.keepLog = true;
  net::InProcessServer server(s);
  std::vector<std::unique_ptr<Player>> players;
  for (const char* nick : {"Ann", "Bea", "Cid"}) players.push_back(std::make_unique<Player>(server, nick));
  std::vector<std::string> heard;
  int frame = 0;
  auto step = [&] {
    ++frame;
    for (auto& p : players) {
      p->game.write = {frame / 3};
      p->services->pump(0.05);
    }
  };
  for (auto& p : players) p->connect();
  for (int i = 0; i < 20; ++i) step();
  players[0]->rooms().createRoom("", {});
  players[1]->rooms().createRoom("", {});
  for (int i = 0; i < 20; ++i) step();
  players[2]->rooms().joinRandomRoom();
  for (int i = 0; i < 20; ++i) step();
  server.dropConnection(2);
  for (int i = 0; i < 40; ++i) step();
  for (size_t d = 0; d < players.size(); ++d)
    for (const std::string& e : players[d]->game.events) heard.push_back(std::to_string(d) + " " + e);
  heard.push_back(server.log());
  return heard;
}

TEST(InProcessDeterminism, TheSameRunGivesTheSameEventsInTheSameOrder) {
  const std::vector<std::string> first = OneRun(5);
  ASSERT_GT(first.size(), 20u);
  EXPECT_EQ(OneRun(5), first);
  // The seed is what chooses: some seed puts the random joiner in the other room.
  bool differs = false;
  for (uint64_t seed = 6; seed < 12 && !differs; ++seed) differs = OneRun(seed) != first;
  EXPECT_TRUE(differs);
}

}  // namespace
