/*
 * Exercises the room rules from the hello to the closing of an empty room: names, joining, random
 * matching, the master role, stream relaying, numbering and chat. Tests drive one manager with
 * JSON messages from several recorded connections, then read what each connection was sent. Actor
 * numbers follow the order of joining, so the creator is 1 and starts as master. Calls take effect
 * at once, and time moves when a test changes now and calls tick. The uniformity test and the
 * shared buffer test bring peers of their own, the first with a manager of its own as well.
 */
#include <map>
#include <set>

#include "RulesFixture.h"
#include "platform/SeededRandom.h"

TEST_F(RulesTest, HelloOfAnotherVersionIsRefusedClearly) {
  Client& c = clients.emplace_back();
  c.id = rules().open(c.peer, now);
  // One version above the server's own; the client gets both a readable error and the close code
  // for a protocol fault.
  send(c, {{"t", P::kHello}, {"v", P::kVersion + 1}, {"app", "ludo"}, {"appVersion", "1.0"}});
  auto error = c.peer.last(P::kError);
  EXPECT_EQ(error["code"], P::kVersionMismatch);
  EXPECT_NE(error["message"].get<std::string>().find("version"), std::string::npos);
  EXPECT_EQ(c.peer.closeCode, P::kCloseProtocol);
}

TEST_F(RulesTest, NothingButHelloBeforeHello) {
  Client& c = clients.emplace_back();
  c.id = rules().open(c.peer, now);
  send(c, {{"t", P::kCreate}, {"name", "x"}});
  EXPECT_EQ(c.peer.errors(), std::vector<std::string>{P::kNoHello});
  EXPECT_TRUE(c.peer.of(P::kCreated).empty());
}

TEST_F(RulesTest, ConnectionThatNeverSaysHelloIsClosed) {
  Client& c = clients.emplace_back();
  c.id = rules().open(c.peer, now);
  // The connection was opened at time 0, so these two ticks fall 0.1 either side of the limit. The
  // close happens in tick, not when the time passes.
  now = limits.helloTimeout - 0.1;
  rules().tick(now);
  EXPECT_EQ(c.peer.closeCode, 0);
  now = limits.helloTimeout + 0.1;
  rules().tick(now);
  EXPECT_EQ(c.peer.closeCode, P::kClosePolicy);
}

TEST_F(RulesTest, RoomNamesAreUniqueWithinOneVersionOfTheGame) {
  Client& a = connect("Asha");
  Client& b = connect("Ravi");
  Client& other = connect("Old", "0.9");
  create(a, "Friday");
  ASSERT_FALSE(a.peer.last(P::kJoined).is_null());
  create(b, "Friday");
  EXPECT_EQ(b.peer.last(P::kCreateFailed)["code"], P::kNameTaken);
  // This client said hello with version 0.9, the others with 1.0. Names are kept apart by version,
  // so the "Friday" already in use does not stand in its way.
  create(other, "Friday");
  EXPECT_FALSE(other.peer.last(P::kJoined).is_null()) << "another version has rooms of its own";
  join(b, "Friday");
  EXPECT_EQ(b.peer.last(P::kJoined)["room"]["players"].size(), 2u);
}

TEST_F(RulesTest, RoomWithoutANameGetsAShortCode) {
  Client& a = connect("Asha");
  create(a, "");
  std::string name = a.peer.last(P::kCreated)["name"];
  EXPECT_EQ(name.size(), 5u);
  // The accepted characters are capital letters and the digits 2 to 9; a 0 or 1 in a code fails
  // the test.
  for (char ch : name)
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ch)) || (ch >= '2' && ch <= '9')) << name;
  EXPECT_EQ(a.peer.last(P::kJoined)["room"]["name"], name);
}

TEST_F(RulesTest, CreatorIsFirstAndMasterAndTheJoinerIsAnnounced) {
  Client& a = connect("Asha");
  Client& b = connect("Ravi");
  // Sent before there is a room: the properties stay with the player and appear in his entry once
  // he is in one.
  send(a, {{"t", P::kProps}, {"props", {{"col", "Red"}}}});
  create(a, "Friday", {{"Type", "Ludo"}});
  auto created = a.peer.of();
  ASSERT_GE(created.size(), 2u);
  EXPECT_EQ(created[created.size() - 2]["t"], P::kCreated) << "created comes before joined";
  auto joined = a.peer.last(P::kJoined);
  EXPECT_EQ(joined["actor"], 1);
  EXPECT_EQ(joined["room"]["master"], 1);
  EXPECT_EQ(joined["room"]["props"]["Type"], "Ludo");
  EXPECT_EQ(joined["room"]["players"][0]["props"]["col"], "Red");

  join(b, "Friday");
  auto entered = a.peer.last(P::kEntered);
  EXPECT_EQ(entered["player"]["actor"], 2);
  EXPECT_EQ(entered["player"]["nick"], "Ravi");
  auto seen = b.peer.last(P::kJoined);
  EXPECT_EQ(seen["actor"], 2);
  EXPECT_EQ(seen["room"]["players"][0]["nick"], "Asha");
  // B's join uses up one number, and his snapshot of the room carries that same number. The next
  // event is thus newer than the snapshot for B and newer than the entry for A, with nothing
  // missed or counted twice.
  EXPECT_EQ(seen["seq"], entered["seq"]) << "the joiner's view starts where the others' events are";
}

TEST_F(RulesTest, JoinByNameRefusals) {
  Client& a = connect("Asha");
  Client& b = connect("Ravi");
  Client& c = connect("Meera");
  join(c, "Nowhere");
  EXPECT_EQ(c.peer.last(P::kJoinFailed)["code"], P::kNoSuchRoom);
  create(a, "Friday");
  join(b, "Friday");
  join(c, "Friday");
  EXPECT_EQ(c.peer.last(P::kJoinFailed)["code"], P::kRoomFull);
  // B makes room first; with the limit of 2 still reached, the next refusal could be for a full
  // room and would say nothing about a closed one.
  send(b, {{"t", P::kLeave}});
  EXPECT_FALSE(b.peer.last(P::kLeft).is_null());
  send(a, {{"t", P::kRoomOpen}, {"open", false}});
  join(c, "Friday");
  EXPECT_EQ(c.peer.last(P::kJoinFailed)["code"], P::kRoomClosed);
  // The room is closed as well, but A is told that he is already in a room: that check comes
  // before the state of the room asked for.
  join(a, "Friday");
  EXPECT_EQ(a.peer.last(P::kJoinFailed)["code"], P::kInRoom);
}

TEST_F(RulesTest, RandomJoinLandsOnlyInOpenVisibleRoomsWithAPlace) {
  Client& hidden = connect("H");
  create(hidden, "Hidden");
  send(hidden, {{"t", P::kRoomVisible}, {"visible", false}});
  Client& closed = connect("C");
  create(closed, "Closed");
  send(closed, {{"t", P::kRoomOpen}, {"open", false}});
  Client& full = connect("F");
  // With a limit of 1 the creator fills the room by himself, so it is open and visible yet has no
  // place.
  create(full, "Full", Json::object(), 1);
  Client& seeker = connect("S");
  send(seeker, {{"t", P::kJoinRandom}});
  EXPECT_EQ(seeker.peer.last(P::kRandomFailed)["code"], P::kNoOpenRoom);

  Client& open = connect("O");
  create(open, "Open");
  send(seeker, {{"t", P::kJoinRandom}});
  EXPECT_EQ(seeker.peer.last(P::kJoined)["room"]["name"], "Open");
}

TEST_F(RulesTest, RandomJoinPrefersTheJoinersGameTypeAndOtherwiseTakesAny) {
  Client& snake = connect("S");
  create(snake, "S1", {{"Type", "Snake"}}, 4);
  Client& ludo = connect("L");
  create(ludo, "L1", {{"Type", "Ludo"}}, 4);
  Client& seeker = connect("Q");
  // The player's wish is his property "GameType", which is matched against the room's property
  // "Type"; the two keys differ.
  send(seeker, {{"t", P::kProps}, {"props", {{"GameType", "Ludo"}}}});
  // S1 is open and has places throughout, so five landings in L1 show a preference and not one
  // lucky draw. Leaving after each join frees the seeker for the next, since a player in a room is
  // refused.
  for (int i = 0; i < 5; ++i) {
    send(seeker, {{"t", P::kJoinRandom}});
    EXPECT_EQ(seeker.peer.last(P::kJoined)["room"]["name"], "L1");
    send(seeker, {{"t", P::kLeave}});
  }
  send(ludo, {{"t", P::kRoomOpen}, {"open", false}});
  send(seeker, {{"t", P::kJoinRandom}});
  EXPECT_EQ(seeker.peer.last(P::kJoined)["room"]["name"], "S1")
      << "no Ludo room is open: any open room will do";
}

TEST_F(RulesTest, RandomJoinIsUniformAmongTheRoomsOfTheWantedType) {
  // A manager of its own, because the fixture's is tied to the scripted random source, which
  // cannot show a spread. The fixed seed keeps the outcome the same from run to run.
  eng::SeededRandom seeded(99);
  server::RoomManager fair(limits, seeded, metrics, log,
                           [n = 0]() mutable { return "t" + std::to_string(++n); });
  // The manager is given references to these peers, and a deque leaves them in place as further
  // ones are added.
  std::deque<RecordingPeer> peers;
  auto hello = [&](RecordingPeer& peer) {
    uint64_t id = fair.open(peer, 0);
    fair.receive(id, Json{{"t", P::kHello}, {"v", P::kVersion}, {"app", "ludo"}, {"appVersion", "1"}}.dump(),
                 0);
    return id;
  };
  for (const char* name : {"A", "B", "C"}) {
    uint64_t id = hello(peers.emplace_back());
    fair.receive(
        id, Json{{"t", P::kCreate}, {"name", name}, {"max", 4}, {"props", {{"Type", "Ludo"}}}}.dump(), 0);
  }
  RecordingPeer& seeker = peers.emplace_back();
  uint64_t id = hello(seeker);
  fair.receive(id, Json{{"t", P::kProps}, {"props", {{"GameType", "Ludo"}}}}.dump(), 0);
  std::map<std::string, int> counts;
  const int trials = 3000;
  for (int i = 0; i < trials; ++i) {
    double t = i;  // one join a second stays within the message rate
    // Clearing makes last() find this trial's join and not an earlier one, and saves parsing a
    // record that would grow over 3000 trials.
    seeker.texts.clear();
    fair.receive(id, Json{{"t", P::kJoinRandom}}.dump(), t);
    counts[seeker.last(P::kJoined)["room"]["name"]]++;
    fair.receive(id, Json{{"t", P::kLeave}}.dump(), t + 0.5);
  }
  ASSERT_EQ(counts.size(), 3u);
  // Each room should get about 1000 of the 3000 joins. For a fair choice the standard deviation is
  // the root of 3000 * 1/3 * 2/3, about 26, so 120 allows over four of them while a clear bias
  // still fails.
  for (const auto& [name, count] : counts) EXPECT_NEAR(count, trials / 3, 120) << name;
}

TEST_F(RulesTest, MasterLeavingHandsTheRoleToTheEarliestRemainingPlayer) {
  Client& a = connect("A");
  Client& b = connect("B");
  Client& c = connect("C");
  create(a, "R", Json::object(), 3);
  join(b, "R");
  join(c, "R");
  send(a, {{"t", P::kLeave}});
  auto gone = c.peer.last(P::kGone);
  EXPECT_EQ(gone["actor"], 1);
  EXPECT_EQ(gone["master"], 2);
  // The request comes from C while B is master: a member may name the master without holding the
  // role. The target must be in the room, though, so naming actor 1, who has left, is refused
  // below.
  send(c, {{"t", P::kMaster}, {"actor", 3}});
  EXPECT_EQ(b.peer.last(P::kMaster)["actor"], 3);
  EXPECT_EQ(c.peer.last(P::kMaster)["actor"], 3) << "the new master hears it too";
  send(c, {{"t", P::kMaster}, {"actor", 1}});
  EXPECT_EQ(c.peer.errors().back(), P::kBadMaster);
}

TEST_F(RulesTest, StreamIsRelayedOnlyFromTheMasterAndOnlyWhenChanged) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  streamOut(b, {"not", "master"});
  EXPECT_TRUE(a.peer.of(P::kStream).empty());
  streamOut(a, {"Red", true});
  streamOut(a, {"Red", true});
  streamOut(a, {"r,5,1,f", 7});
  auto got = b.peer.of(P::kStream);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["values"], Json::parse("[\"Red\", true]"));
  EXPECT_EQ(got[1]["values"], Json::parse("[\"r,5,1,f\", 7]"));
  EXPECT_EQ(got[0]["actor"], 1);
  EXPECT_TRUE(a.peer.of(P::kStream).empty()) << "the master does not hear itself";

  send(b, {{"t", P::kMaster}, {"actor", 2}});
  streamOut(a, {"late"});
  // These values equal A's first tick, yet they go out: a tick is compared with the last one
  // relayed, here "r,5,1,f", not with earlier ones.
  streamOut(b, {"Red", true});
  EXPECT_EQ(a.peer.of(P::kStream).size(), 1u) << "the old master is no longer relayed; the new one is";
}

TEST_F(RulesTest, StreamTicksCountAsTheSameValuesHoweverTheyAreWritten) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  sendText(a, R"({ "t" : "stream", "values" : [ "R\u0065d", true ], "x": {} })");
  sendText(a, R"({"t":"stream","values":["Red",true]})");
  sendText(a, R"({"t":"stream","values":["Red",false]})");
  sendText(a, R"({"t":"stream","values":["Red", false]})");
  sendText(a, R"({"t":"stream","values":["Red",1.5]})");
  std::vector<std::string> relays;
  for (const auto& text : b.peer.texts)
    if (Json::parse(text)["t"] == P::kStream) relays.push_back(text);
  ASSERT_EQ(relays.size(), 2u) << "a tick equal to the last one is not relayed, whichever way it came";
  uint64_t seq = Json::parse(relays[0])["seq"];
  // The relay is written anew, not passed on: sorted keys, no spaces, the escape resolved and the
  // extra "x" gone. The second relay has exactly the next seq, so a suppressed tick uses up no
  // number.
  EXPECT_EQ(relays[0],
            R"({"actor":1,"seq":)" + std::to_string(seq) + R"(,"t":"stream","values":["Red",true]})");
  EXPECT_EQ(relays[1],
            R"({"actor":1,"seq":)" + std::to_string(seq + 1) + R"(,"t":"stream","values":["Red",false]})");
  EXPECT_EQ(a.peer.errors(), std::vector<std::string>{P::kMalformed});
}

// A connection that keeps the very buffers it is sent.
class KeepingPeer : public server::Peer {
 public:
  void deliver(const std::shared_ptr<const std::string>& text, bool relay) override {
    if (relay) relays.push_back(text);
  }
  void close(int, const std::string&) override {}
  // Sharing ownership keeps the buffers alive until they are compared; two living strings cannot
  // have the same address, so equal pointers do mean one buffer.
  std::vector<std::shared_ptr<const std::string>> relays;
};

TEST_F(RulesTest, OneStreamTickIsOneSharedBufferForEveryMember) {
  KeepingPeer peers[3];
  uint64_t ids[3];
  for (int i = 0; i < 3; ++i) {
    ids[i] = rules().open(peers[i], now);
    // The version is written out as 1 here and not taken from P::kVersion, so it has to change
    // along with that constant or this hello is refused.
    rules().receive(ids[i], R"({"t":"hello","v":1,"app":"ludo","appVersion":"1.0"})", now);
  }
  rules().receive(ids[0], R"({"t":"create","name":"R","max":3})", now);
  rules().receive(ids[1], R"({"t":"join","name":"R"})", now);
  rules().receive(ids[2], R"({"t":"join","name":"R"})", now);
  rules().receive(ids[0], R"({"t":"stream","values":["r,5,1,f"]})", now);
  // Each member has also been sent its answers to hello and join by now, so a count of one shows
  // that the relay flag marks the stream tick and not those.
  ASSERT_EQ(peers[1].relays.size(), 1u);
  ASSERT_EQ(peers[2].relays.size(), 1u);
  EXPECT_EQ(peers[1].relays[0].get(), peers[2].relays[0].get());
  EXPECT_TRUE(peers[0].relays.empty());
}

TEST_F(RulesTest, EveryRoomEventCarriesTheRoomsRisingSequenceNumber) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  send(b, {{"t", P::kProps}, {"props", {{"col", "Blue"}}}});
  send(a, {{"t", P::kRoomProps}, {"props", {{"Type", "Snake"}}}});
  streamOut(a, {1});
  send(b, {{"t", P::kMaster}, {"actor", 2}});
  send(b, {{"t", P::kLeave}});
  uint64_t last = 0;
  int events = 0;
  for (const auto& msg : a.peer.of()) {
    if (!msg.contains("seq")) continue;
    // Greater, not exactly one more: A's own stream tick takes a number but is not sent back to A,
    // which leaves a gap in what A sees.
    EXPECT_GT(msg["seq"].get<uint64_t>(), last) << msg.dump();
    last = msg["seq"];
    ++events;
  }
  EXPECT_EQ(events, 5) << "joined, entered, playerProps, master, gone";
  EXPECT_EQ(b.peer.last(P::kRoomProps)["props"]["Type"], "Snake");
  EXPECT_EQ(a.peer.last(P::kPlayerProps)["props"]["col"], "Blue");
}

TEST_F(RulesTest, ChatIsStampedWithTheSenderAndStaysInTheRoom) {
  Client& a = connect("Asha");
  Client& b = connect("Ravi");
  Client& elsewhere = connect("Meera");
  Client& unsubscribed = connect("Dev");
  create(a, "R", Json::object(), 3);
  join(b, "R");
  join(unsubscribed, "R");
  create(elsewhere, "Other");
  for (Client* c : {&a, &b, &elsewhere}) send(*c, {{"t", P::kChatSub}, {"channels", {"Quorvane"}}});
  // The message claims to be from Asha, but comes over Ravi's connection. Meera has the same
  // channel in another room, and Dev is in this room without subscribing; neither may receive it.
  send(b, {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", "Hi~BluePanel"}, {"sender", "Asha"}});
  for (Client* c : {&a, &b}) {
    auto chat = c->peer.last(P::kChat);
    EXPECT_EQ(chat["sender"], "Ravi") << "the sender is the connection's player, whatever the message says";
    EXPECT_EQ(chat["text"], "Hi~BluePanel");
    EXPECT_EQ(chat["channel"], "Quorvane");
  }
  EXPECT_TRUE(elsewhere.peer.of(P::kChat).empty());
  EXPECT_TRUE(unsubscribed.peer.of(P::kChat).empty());
  send(elsewhere, {{"t", P::kLeave}});
  send(elsewhere, {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", "anyone?"}});
  EXPECT_EQ(elsewhere.peer.errors().back(), P::kNotInRoom);
}

TEST_F(RulesTest, ClosedConnectionLeavesAtOnceAndAnEmptyRoomGoes) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  // Ending::Closed gives no grace: the departure is announced within this call, with no tick and
  // no time passing, unlike a connection that ends as Dropped.
  rules().end(b.id, server::RoomManager::Ending::Closed, now);
  EXPECT_EQ(a.peer.last(P::kGone)["actor"], 2);
  rules().end(a.id, server::RoomManager::Ending::Closed, now);
  EXPECT_EQ(rules().gauges().rooms, 0u);
  Client& c = connect("C");
  create(c, "R");
  EXPECT_FALSE(c.peer.last(P::kJoined).is_null()) << "the name is free again";
}
