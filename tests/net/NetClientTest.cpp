// The game's network client against ludo-server's room rules, over connections kept in memory so
// that time and network faults are the test's to choose.
#include <gtest/gtest.h>

#include "net/NetChatClient.h"
#include "tests/net/ClientFixture.h"
#include "tests/net/MemoryServer.h"

namespace {

class NetClientTest : public ::testing::Test {
 protected:
  // A device's own handle on the one shared memory server.
  struct Through : net::Transport {
    Through(MemoryServer& server, bool heartbeats) : server(server), heartbeats(heartbeats) {}
    std::unique_ptr<net::Link> open(const net::ServerAddress& a, net::LinkListener& l) override {
      return server.open(a, l);
    }
    void poll() override { server.poll(); }
    bool hearsHeartbeats() const override { return heartbeats; }
    MemoryServer& server;
    bool heartbeats;
  };

  // A connected device whose player is called nick; without heartbeats it is like a browser's,
  // whose WebSocket shows neither pings nor pongs.
  Device& device(const std::string& nick, bool connect = true, bool heartbeats = true,
                 net::ClientSettings settings = testSettings("ws://127.0.0.1:9")) {
    auto& d = devices.emplace_back(
        std::make_unique<Device>(std::make_unique<Through>(server, heartbeats), settings));
    d->rooms().setNickname(nick);
    if (connect) {
      d->connect();
      EXPECT_TRUE(until([&] { return d->game.has("master server"); }));
    }
    return *d;
  }
  // One frame of dt for the server and every device.
  void step(double dt = 0.02) {
    server.advance(dt);
    for (auto& d : devices) d->services.pump(dt);
  }
  bool until(const std::function<bool()>& done, double seconds = 5) {
    for (double t = 0; t < seconds && !done(); t += 0.02) step();
    return done();
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += 0.02) step();
  }
  // a's next stream value still reaches b, and neither of them has noticed any trouble.
  void carriesOnUnnoticed(Device& a, Device& b, const std::string& value) {
    a.game.write = {value};
    ASSERT_TRUE(until([&] { return b.game.has("read " + value); }));
    EXPECT_FALSE(a.game.has("disconnected"));
    EXPECT_FALSE(b.game.has("gone"));
  }
  // a creates the room name (Ludo, invisible like the game's named rooms) and b joins it.
  void meet(Device& a, Device& b, const std::string& name = "R1") {
    eng::RoomOptions options;
    options.customProperties["Type"] = std::string("Ludo");
    a.rooms().createRoom(name, options);
    ASSERT_TRUE(until([&] { return a.rooms().room() != nullptr; }));
    a.rooms().setRoomVisible(false);
    b.rooms().joinRoom(name);
    ASSERT_TRUE(until([&] { return b.rooms().room() && a.rooms().room()->players.size() == 2; }));
  }

  MemoryServer server;
  std::deque<std::unique_ptr<Device>> devices;
};

TEST_F(NetClientTest, TwoPlayersMeetInANamedRoomAndSeeEachOther) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  ann.rooms().setLocalProperties({{"col", std::string("Red")}, {"Avatar", 3}});
  bea.rooms().setLocalProperties({{"col", std::string("Blue")}, {"GameType", std::string("Ludo")}});
  meet(ann, bea);

  EXPECT_EQ(ann.game.events, (std::vector<std::string>{"master server", "created", "joined", "entered Bea"}));
  EXPECT_EQ(bea.game.events, (std::vector<std::string>{"master server", "joined"}));
  const eng::RoomState& seenByBea = *bea.rooms().room();
  EXPECT_EQ(seenByBea.name, "R1");
  EXPECT_FALSE(seenByBea.isVisible);
  EXPECT_EQ(eng::PropertyText(seenByBea.properties, "Type"), "Ludo");
  ASSERT_EQ(seenByBea.players.size(), 2u);
  EXPECT_EQ(seenByBea.players[0].nickname, "Ann");
  EXPECT_EQ(std::get<int>(seenByBea.players[0].properties.at("Avatar")), 3);
  EXPECT_FALSE(seenByBea.players[0].isLocal);
  EXPECT_TRUE(seenByBea.players[1].isLocal);
  EXPECT_EQ(seenByBea.masterActor, ann.rooms().localActor());
  EXPECT_TRUE(ann.rooms().isMasterClient());
  EXPECT_FALSE(bea.rooms().isMasterClient());

  // A change made in the room reaches the other's view; the own view changes at once.
  bea.rooms().setLocalProperties({{"col", std::string("Green")}});
  EXPECT_EQ(eng::PropertyText(bea.rooms().room()->players[1].properties, "col"), "Green");
  ASSERT_TRUE(
      until([&] { return eng::PropertyText(ann.rooms().room()->players[1].properties, "col") == "Green"; }));
  ann.rooms().setRoomProperties({{"Type", std::string("Snake")}});
  ann.rooms().setRoomOpen(false);
  ASSERT_TRUE(until([&] { return !bea.rooms().room()->isOpen; }));
  EXPECT_EQ(eng::PropertyText(bea.rooms().room()->properties, "Type"), "Snake");

  bea.rooms().leaveRoom();
  ASSERT_TRUE(until([&] { return ann.game.has("gone Bea"); }));
  EXPECT_EQ(bea.rooms().room(), nullptr);
  EXPECT_EQ(std::vector<std::string>(bea.game.events.end() - 2, bea.game.events.end()),
            (std::vector<std::string>{"left", "master server"}));
  EXPECT_EQ(ann.rooms().room()->players.size(), 1u);
}

TEST_F(NetClientTest, RefusedRoomRequestsSayWhy) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  Device& cid = device("Cid");
  meet(ann, bea, "Full");
  struct Case {
    std::function<void()> ask;
    std::string answer;
  } cases[] = {
      {[&] { cid.rooms().createRoom("Full", {}); }, "create failed NameTaken"},
      {[&] { cid.rooms().joinRoom("Nowhere"); }, "join failed NoSuchRoom"},
      {[&] { cid.rooms().joinRoom("Full"); }, "join failed RoomFull"},
      {[&] { cid.rooms().joinRandomRoom(); }, "random failed NoOpenRoom"},
  };
  for (const Case& c : cases) {
    c.ask();
    EXPECT_TRUE(until([&] { return cid.game.has(c.answer); })) << c.answer;
  }
  ann.rooms().setRoomOpen(false);
  bea.rooms().leaveRoom();
  cid.rooms().joinRoom("Full");
  EXPECT_TRUE(until([&] { return cid.game.has("join failed RoomClosed"); }));

  Device& dot = device("Dot", false);
  dot.rooms().createRoom("Mine", {});
  step();
  EXPECT_EQ(dot.game.events, (std::vector<std::string>{"create failed NotConnected"}));
}

TEST_F(NetClientTest, RandomJoinPrefersTheWantedGame) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  Device& cid = device("Cid");
  eng::RoomOptions ludo, snake;
  ludo.customProperties["Type"] = std::string("Ludo");
  snake.customProperties["Type"] = std::string("Snake");
  ann.rooms().createRoom("", ludo);
  bea.rooms().createRoom("", snake);
  ASSERT_TRUE(until([&] { return ann.rooms().room() && bea.rooms().room(); }));
  EXPECT_FALSE(ann.rooms().room()->name.empty());  // the server picked a short code
  cid.rooms().setLocalProperties({{"GameType", std::string("Snake")}});
  cid.rooms().joinRandomRoom();
  ASSERT_TRUE(until([&] { return cid.rooms().room() != nullptr; }));
  EXPECT_EQ(cid.rooms().room()->name, bea.rooms().room()->name);
  EXPECT_TRUE(bea.game.has("entered Cid"));
}

TEST_F(NetClientTest, StreamComesFromTheMasterOnlyAndOnlyWhenChanged) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea);
  ann.game.write = {std::string("Red"), true};
  bea.game.write = {std::string("not the master")};
  run(1);
  EXPECT_EQ(bea.game.count("read Red true"), 1);
  EXPECT_FALSE(ann.game.has("read"));

  ann.game.write = {std::string("t,4,f,n,dev,123456")};
  ASSERT_TRUE(until([&] { return bea.game.has("read t,4,f,n,dev,123456"); }));

  // The master client is handed over: from then on the other device's values flow. The game asks
  // every frame until it is done; the server hears it once.
  for (int i = 0; i < 3; ++i) {
    bea.rooms().setMasterClient(bea.rooms().localActor());
    step();
  }
  EXPECT_EQ(server.receivedOfType("master"), 1);
  ASSERT_TRUE(until([&] { return ann.game.has("read not the master"); }));
  EXPECT_EQ(ann.game.count("master 2"), 1);
  EXPECT_EQ(bea.game.count("master 2"), 1);
  run(1);
  EXPECT_EQ(ann.game.count("read not the master"), 1);
  EXPECT_EQ(bea.game.count("read t,4,f,n,dev,123456"), 1);
}

// The count of changes grows with what a device knows of its room and players, and stays the same
// through the stream's ticks, so that what reads the room may skip its look while nothing came.
TEST_F(NetClientTest, TheChangeCountGrowsWithTheRoomAndNotWithTheStream) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea);
  run(0.5);
  const uint64_t quiet = bea.rooms().changeCount();
  ASSERT_NE(quiet, 0u);
  ann.game.write = {std::string("t,4,f,n,dev,123456")};
  ASSERT_TRUE(until([&] { return bea.game.has("read t,4,f,n,dev,123456"); }));
  run(0.5);
  EXPECT_EQ(bea.rooms().changeCount(), quiet) << "a stream tick changes nothing of the room";

  const uint64_t before = ann.rooms().changeCount();
  ann.rooms().setLocalProperties({{"col", std::string("Green")}});
  EXPECT_GT(ann.rooms().changeCount(), before) << "the own view changes at once";
  ASSERT_TRUE(until([&] { return bea.rooms().changeCount() > quiet; }));
  EXPECT_EQ(eng::PropertyText(bea.rooms().room()->players[0].properties, "col"), "Green");

  for (auto change : std::initializer_list<std::function<void()>>{
           [&] { ann.rooms().setRoomProperties({{"Type", std::string("Snake")}}); },
           [&] { ann.rooms().setRoomOpen(false); }, [&] { ann.rooms().leaveRoom(); }}) {
    const uint64_t was = bea.rooms().changeCount();
    change();
    EXPECT_TRUE(until([&] { return bea.rooms().changeCount() > was; }));
  }
  EXPECT_EQ(bea.rooms().room()->players.size(), 1u);
}

// A client whose clock runs slower than the server's sends faster than it means to: the server
// refuses some of its stream writes. The client slows down, sends its last values again, and the
// other device still reads the last ones, once; the connection stays.
TEST_F(NetClientTest, AfterARateRefusalTheClientSlowsDownAndItsLastValuesStillArrive) {
  net::ClientSettings skewed = testSettings("ws://127.0.0.1:9");
  skewed.clockRate = 0.8;
  Device& ann = device("Ann", true, true, skewed);
  Device& bea = device("Bea");
  meet(ann, bea);
  ann.rooms().setStreamSettings({0, true});  // a tick every frame
  for (int i = 1; i <= 400; ++i) {
    ann.game.write = {i};
    step();
  }
  ASSERT_NE(server.log().find("rate"), std::string::npos) << "the server refused nothing";
  ASSERT_TRUE(until([&] { return bea.game.has("read 400"); }));
  run(2);
  EXPECT_EQ(bea.game.count("read 400"), 1);
  EXPECT_FALSE(ann.game.has("disconnected"));
  EXPECT_TRUE(ann.rooms().isConnected());
}

// Messages waiting for the budget when the connection breaks go after the resume, once and in
// order, and newer settings replace older ones still waiting: the others see every setting end
// where this device left it and never go back to an older value.
TEST_F(NetClientTest, WhatWaitsForTheBudgetOutlivesADropInOrder) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea);
  for (int i = 1; i <= 80; ++i) {
    ann.rooms().setRoomProperties({{"step", i}});
    ann.rooms().setLocalProperties({{"col", std::string(i % 2 ? "Red" : "Green")}, {"n", i}});
  }
  ann.game.write = {std::string("t,5,f,n,dev,424242")};
  ann.services.pump(0.02);
  ASSERT_GT(ann.services.client().session().queued(), 20u);
  server.cutAll();
  ASSERT_TRUE(until([&] { return ann.services.client().session().resumes() == 1; }));
  ASSERT_TRUE(until([&] { return ann.services.client().session().queued() == 0; }));
  run(1);

  EXPECT_EQ(bea.game.count("read t,5,f,n,dev,424242"), 1);
  EXPECT_EQ(bea.rooms().room()->properties.at("step"), eng::PropertyValue(80));
  const eng::Properties& annSeen = bea.rooms().room()->players[0].properties;
  EXPECT_EQ(annSeen.at("n"), eng::PropertyValue(80));
  EXPECT_EQ(annSeen.at("col"), eng::PropertyValue(std::string("Green")));
  // What reached the server, in order: each setting only ever rises.
  for (const char* type : {"roomProps", "props"}) {
    SCOPED_TRACE(type);
    std::vector<int> steps;
    for (const std::string& text : server.received) {
      auto m = net::Codec::parse(text);
      if (!m || (*m)["t"] != type) continue;
      const auto& props = (*m)["props"];
      steps.push_back(props.value(std::string(type) == "props" ? "n" : "step", 0));
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), 80);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_LE(steps.size(), 82u);
  }
  EXPECT_FALSE(ann.game.has("disconnected"));
}

TEST_F(NetClientTest, ChatReachesTheSendersRoomOnlyWithTheServersSenderNumber) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  Device& cid = device("Cid");
  Device& dot = device("Dot");
  meet(ann, bea, "One");
  meet(cid, dot, "Two");
  std::vector<RecordingChat> heard(4);
  std::vector<std::unique_ptr<eng::ChatService>> chats;
  for (size_t i = 0; i < 4; ++i) {
    chats.push_back(devices[i]->services.newChatClient(heard[i]));
    chats[i]->connect("ludo-test", "1.0", "someone else");
  }
  auto serviceAll = [&] {
    step();
    for (auto& c : chats) c->service();
  };
  serviceAll();
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(heard[i].events, std::vector<std::string>{"connected"});
    EXPECT_TRUE(chats[i]->subscribe({"Quorvane"}));
  }
  for (int i = 0; i < 20; ++i) serviceAll();
  for (auto& h : heard) EXPECT_EQ(h.events.back(), "subscribed Quorvane");

  EXPECT_TRUE(chats[0]->publish("Quorvane", "Hi~RedPanel"));
  for (int i = 0; i < 20; ++i) serviceAll();
  EXPECT_EQ(heard[0].messages_, std::vector<std::string>{"1: Hi~RedPanel"});
  EXPECT_EQ(heard[1].messages_, std::vector<std::string>{"1: Hi~RedPanel"});
  EXPECT_TRUE(heard[2].messages_.empty());
  EXPECT_TRUE(heard[3].messages_.empty());

  // A client that has disconnected hears nothing more and sends nothing.
  chats[1]->disconnect();
  EXPECT_FALSE(chats[1]->publish("Quorvane", "gone"));
  EXPECT_TRUE(chats[0]->publish("Quorvane", "Again"));
  for (int i = 0; i < 20; ++i) serviceAll();
  EXPECT_EQ(heard[1].messages_.size(), 1u);
  EXPECT_EQ(heard[0].messages_.size(), 2u);
}

// Resume: a short drop goes unnoticed, whatever was on its way is neither lost nor doubled.
TEST_F(NetClientTest, AShortDropGoesUnnoticed) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea);
  std::vector<RecordingChat> heard(2);
  auto annChat = ann.services.newChatClient(heard[0]);
  auto beaChat = bea.services.newChatClient(heard[1]);
  annChat->connect("", "", "");
  beaChat->connect("", "", "");
  step();
  annChat->service();
  beaChat->service();
  annChat->subscribe({"Quorvane"});
  beaChat->subscribe({"Quorvane"});
  run(0.5);

  // Ann's roll record and chat text are written, then the network breaks before the server
  // reads them; Bea's change made meanwhile waits for Ann on the server.
  server.frozen = true;
  ann.game.write = {std::string("t,6,f,n,dev,555555")};
  ann.services.pump(0.1);
  annChat->publish("Quorvane", "brb~RedPanel");
  server.frozen = false;
  server.cutAll();
  bea.rooms().setLocalProperties({{"col", std::string("Blue")}});
  ASSERT_TRUE(until([&] {
    return ann.services.client().session().resumes() == 1 && bea.services.client().session().resumes() == 1;
  }));
  run(1);
  for (int i = 0; i < 5; ++i) {
    annChat->service();
    beaChat->service();
  }

  EXPECT_EQ(bea.game.count("read t,6,f,n,dev,555555"), 1);
  EXPECT_EQ(heard[1].messages_, std::vector<std::string>{"1: brb~RedPanel"});
  EXPECT_EQ(heard[0].messages_, std::vector<std::string>{"1: brb~RedPanel"});
  EXPECT_EQ(eng::PropertyText(ann.rooms().room()->players[1].properties, "col"), "Blue");
  for (Device* d : {&ann, &bea}) {
    EXPECT_FALSE(d->game.has("disconnected"));
    EXPECT_FALSE(d->game.has("gone"));
    EXPECT_EQ(d->game.count("master server"), 1);
    EXPECT_TRUE(d->rooms().isConnected());
  }
}

TEST_F(NetClientTest, ARequestLostInTheDropIsAnsweredOnce) {
  Device& ann = device("Ann");
  server.frozen = true;
  ann.rooms().createRoom("Lost", {});
  server.frozen = false;
  server.cutAll();
  ASSERT_TRUE(until([&] { return ann.rooms().room() != nullptr; }));
  run(1);
  EXPECT_EQ(ann.game.count("created"), 1);
  EXPECT_EQ(ann.game.count("joined"), 1);
  EXPECT_FALSE(ann.game.has("create failed"));
}

TEST_F(NetClientTest, ASilentServerIsNoticedAndTheSessionResumed) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea);
  server.silenceAll();
  ASSERT_TRUE(until([&] { return ann.services.client().session().resumes() == 1; }, 4));
  carriesOnUnnoticed(ann, bea, "after");
}

TEST_F(NetClientTest, WithoutHeartbeatsAQuietRoomKeepsItsConnectionAndACutStillResumes) {
  Device& ann = device("Ann", true, false);
  Device& bea = device("Bea");
  meet(ann, bea);
  const int opened = server.opened;
  const int beats = server.receivedOfType("beat");
  run(5);  // far longer than the silence after which a connection counts as broken
  EXPECT_EQ(server.opened, opened);
  EXPECT_GE(server.receivedOfType("beat") - beats, 2) << "the quiet is asked about with beats";
  EXPECT_EQ(ann.services.client().session().resumes(), 0);
  EXPECT_EQ(ann.services.client().session().state(), net::Session::State::Up);
  ann.game.write = {std::string("quiet")};
  ASSERT_TRUE(until([&] { return bea.game.has("read quiet"); }));

  server.cutAll();
  ASSERT_TRUE(until([&] { return ann.services.client().session().resumes() == 1; }, 3));
  carriesOnUnnoticed(ann, bea, "back");
}

TEST_F(NetClientTest, WithoutHeartbeatsASilentServerIsNoticedByBeatsAndTheSessionResumed) {
  Device& ann = device("Ann", true, false);
  Device& bea = device("Bea");
  meet(ann, bea);
  server.silenceAll();
  ASSERT_TRUE(until([&] { return ann.services.client().session().resumes() == 1; }, 4));
  carriesOnUnnoticed(ann, bea, "after");
}

TEST_F(NetClientTest, ALongFrameIsNotTakenForASilentServer) {
  // A page coming back from the background: one frame spans far more than the dead-after time.
  for (bool heartbeats : {true, false}) {
    SCOPED_TRACE(heartbeats ? "pings" : "beats");
    Device& ann = device("Ann", true, heartbeats);
    const int opened = server.opened;
    server.advance(30);
    ann.services.pump(30);
    run(1);
    EXPECT_EQ(server.opened, opened) << "the connection was kept";
    EXPECT_EQ(ann.services.client().session().resumes(), 0);
    EXPECT_EQ(ann.services.client().session().state(), net::Session::State::Up);
  }
}

TEST_F(NetClientTest, OnlyAfterTheGraceDoTheyNoticeTheDrop) {
  Device& ann = device("Ann");
  Device& bea = device("Bea");
  meet(ann, bea);
  server.down = true;
  ann.services.cutConnection();
  run(MemoryServer::kGrace - 0.5);
  EXPECT_FALSE(ann.game.has("disconnected"));
  EXPECT_TRUE(ann.rooms().isConnected());
  EXPECT_FALSE(bea.game.has("gone"));
  ASSERT_TRUE(until([&] { return ann.game.has("disconnected") && bea.game.has("gone Ann"); }, 2));
  EXPECT_FALSE(ann.rooms().isConnected());
  EXPECT_EQ(ann.rooms().room(), nullptr);
  EXPECT_EQ(bea.rooms().room()->players.size(), 1u);

  // Once the server is back, the game's next attempt makes a new session.
  server.down = false;
  ann.connect();
  EXPECT_TRUE(until([&] { return ann.game.count("master server") == 2; }));
}

TEST_F(NetClientTest, WithoutAServerEveryAttemptFailsAndAttemptsArePaced) {
  server.down = true;
  Device& ann = device("Ann", false);
  // The game asks again at every answer; the client keeps a quarter second between attempts.
  for (double t = 0; t < 1; t += 0.02) {
    ann.connect();
    step();
  }
  EXPECT_TRUE(ann.game.has("disconnected: connection refused"));
  EXPECT_LE(server.opened, 5);
  EXPECT_GE(server.opened, 3);
  EXPECT_FALSE(ann.rooms().isConnected());
}

}  // namespace
