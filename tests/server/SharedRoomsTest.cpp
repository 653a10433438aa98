// Several ludo-server nodes sharing their rooms through one Redis, each a process of its own, with a
// redis-server of the test's own on a free loopback port and persistence off.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackProxy.h"
#include "SharedRoomsFixture.h"

namespace {

using Json = TestClient::Json;
using Clock = std::chrono::steady_clock;

TEST_F(SharedRooms, PlayersOnTwoNodesMeetByNameAndAtRandomAndShareStreamAndChat) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  a->send({{"t", "chatSub"}, {"channels", {"game"}}});
  a->send({{"t", "create"}, {"name", "table"}, {"max", 2}, {"props", {{"Type", "ludo"}}}});
  Json created = a->waitFor("joined");
  ASSERT_TRUE(created.is_object());
  EXPECT_EQ(created["actor"], 1);

  // The name is taken on every node.
  auto c = player(two, "Cid");
  c->send({{"t", "create"}, {"name", "table"}});
  EXPECT_EQ(c->waitFor("createFailed").value("code", ""), "nameTaken");

  b->send({{"t", "join"}, {"name", "table"}});
  Json joined = b->waitFor("joined");
  ASSERT_TRUE(joined.is_object());
  EXPECT_EQ(joined["room"]["players"].size(), 2u);
  EXPECT_EQ(joined["room"]["players"][0]["nick"], "Ann");
  EXPECT_EQ(joined["room"]["props"]["Type"], "ludo");
  Json entered = a->waitFor("entered");
  EXPECT_EQ(entered["player"]["nick"], "Bob");
  EXPECT_EQ(entered["seq"].get<int>(), joined["seq"].get<int>());

  // The master's stream reaches the other node, a repeated value does not; chat comes back.
  a->send({{"t", "stream"}, {"values", {1, "two", true}}});
  a->send({{"t", "stream"}, {"values", {1, "two", true}}});
  a->send({{"t", "stream"}, {"values", {2, "two", true}}});
  Json first = b->waitFor("stream");
  Json second = b->waitFor("stream");
  EXPECT_EQ(first["values"][0], 1);
  EXPECT_EQ(second["values"][0], 2);
  EXPECT_EQ(second["seq"].get<int>(), first["seq"].get<int>() + 1);
  b->send({{"t", "chatPub"}, {"channel", "game"}, {"text", "hello from two"}});
  Json chat = a->waitFor("chat");
  EXPECT_EQ(chat["sender"], "Bob");
  EXPECT_EQ(chat["text"], "hello from two");

  // Random join prefers the other node's room of the joiner's game.
  auto d = player(two, "Dee"), e = player(one, "Eve");
  d->send({{"t", "create"}, {"name", "snakes-room"}, {"max", 2}, {"props", {{"Type", "snakes"}}}});
  ASSERT_TRUE(d->waitFor("joined").is_object());
  d->send({{"t", "create"}, {"name", "other"}});
  e->send({{"t", "props"}, {"props", {{"GameType", "snakes"}}}});
  e->send({{"t", "joinRandom"}});
  Json random = e->waitFor("joined");
  ASSERT_TRUE(random.is_object());
  EXPECT_EQ(random["room"]["name"], "snakes-room");
  EXPECT_TRUE(d->waitFor("entered").is_object());

  // A leaver is seen gone on the other node, and the room hands the master over.
  a->send({{"t", "leave"}});
  Json gone = b->waitFor("gone");
  EXPECT_EQ(gone["actor"], 1);
  EXPECT_EQ(gone["master"], 2);
}

TEST_F(SharedRooms, RacesAcrossNodesOverfillNoRoomAndTakeNoNameTwice) {
  std::vector<unsigned short> ports{startNode("one"), startNode("two"), startNode("three")};
  constexpr int kRooms = 12;
  // Everyone asks for the same name at once: one room.
  std::vector<std::unique_ptr<TestClient>> rivals;
  for (int i = 0; i < 9; ++i) rivals.push_back(player(ports[i % 3], "rival" + std::to_string(i)));
  for (auto& r : rivals) r->send({{"t", "create"}, {"name", "the-one"}, {"max", 4}});
  int made = 0, taken = 0;
  for (auto& r : rivals) {
    auto m = r->next(5);
    while (m && (*m)["t"] != "joined" && (*m)["t"] != "createFailed" && (*m)["t"] != "created")
      m = r->next(5);
    if (m && (*m)["t"] == "created") m = r->waitFor("joined", 5);
    ASSERT_TRUE(m && m->is_object());
    if ((*m)["t"] == "joined") ++made;
    if ((*m)["t"] == "createFailed" && (*m)["code"] == "nameTaken") ++taken;
  }
  EXPECT_EQ(made, 1);
  EXPECT_EQ(taken, 8);

  // Rooms for two on every node, then twice as many random joiners as free places, all at once.
  std::vector<std::unique_ptr<TestClient>> hosts, joiners;
  for (int i = 0; i < kRooms; ++i) {
    hosts.push_back(player(ports[i % 3], "host" + std::to_string(i)));
    hosts.back()->send({{"t", "create"}, {"name", "room" + std::to_string(i)}, {"max", 2}});
    ASSERT_TRUE(hosts.back()->waitFor("joined", 5).is_object());
  }
  for (auto& r : rivals) r->send({{"t", "roomOpen"}, {"open", false}});
  for (auto& r : rivals) r->drain(0.05);
  for (int i = 0; i < 2 * kRooms; ++i) joiners.push_back(player(ports[i % 3], "joiner" + std::to_string(i)));
  for (auto& j : joiners) j->send({{"t", "joinRandom"}});
  std::map<std::string, int> seated;
  int refused = 0;
  for (auto& j : joiners) {
    auto m = j->next(5);
    while (m && (*m)["t"] != "joined" && (*m)["t"] != "randomFailed") m = j->next(5);
    ASSERT_TRUE(m.has_value());
    if ((*m)["t"] == "joined") {
      ++seated[(*m)["room"]["name"]];
      EXPECT_LE((*m)["room"]["players"].size(), 2u);
    } else {
      ++refused;
    }
  }
  EXPECT_EQ(refused, kRooms);
  EXPECT_EQ(seated.size(), static_cast<size_t>(kRooms));
  for (const auto& [name, count] : seated) EXPECT_EQ(count, 1) << name;
  // Every host hears of exactly one newcomer.
  for (auto& h : hosts) {
    int entered = 0;
    for (const Json& m : h->drain(0.3)) entered += m["t"] == "entered";
    EXPECT_EQ(entered, 1);
  }
}

TEST_F(SharedRooms, AKilledNodesPlayersLeaveWithinTheTimeToLiveAndNoKeysStayBehind) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  ASSERT_TRUE(a->waitFor("entered").is_object());
  b->send({{"t", "master"}, {"actor", 2}});
  ASSERT_TRUE(a->waitFor("master").is_object());

  auto killed = Clock::now();
  node("two").stop(SIGKILL);
  // The time-to-live is 3 s and live nodes look every half second.
  Json gone = a->waitFor("gone", 6);
  double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  ASSERT_TRUE(gone.is_object());
  EXPECT_EQ(gone["actor"], 2);
  EXPECT_EQ(gone["master"], 1);
  EXPECT_LE(seconds, 4.5);
  // The survivor plays on as master: his stream is taken.
  a->send({{"t", "stream"}, {"values", {7}}});
  a->send({{"t", "leave"}});
  EXPECT_TRUE(a->waitFor("left").is_object());
  a->close();
  node("one").stop(SIGTERM);
  std::set<std::string> left = keys();
  for (const std::string& key : left) {
    EXPECT_EQ(key.rfind("{ludo}:", 0), 0u) << key;
    // What all nodes share, which expires by itself once no node renews it.
    EXPECT_TRUE(key == "{ludo}:nextroom" || key == "{ludo}:epoch" || key == "{ludo}:clock" ||
                key == "{ludo}:wall")
        << "left behind: " << key;
  }
}

TEST_F(SharedRooms, ARedisThatComesBackEmptyEndsTheMatchesAndNewOnesCanBeMade) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  auto idle = player(one, "Ida");  // in no room: stays connected

  redis_->stop(SIGKILL);
  startRedis();
  // Both players of the lost room are told to connect again, within a few seconds.
  ASSERT_TRUE(a->waitEnded(6));
  ASSERT_TRUE(b->waitEnded(6));
  EXPECT_EQ(a->closeCode(), 1013);
  EXPECT_EQ(b->closeCode(), 1013);
  EXPECT_FALSE(idle->ended());

  // New matches are made across the nodes again.
  auto c = player(one, "Cid"), d = player(two, "Dee");
  ASSERT_NO_FATAL_FAILURE(meet(*c, *d, 5));
  c->send({{"t", "stream"}, {"values", {3}}});
  EXPECT_EQ(d->waitFor("stream")["values"][0], 3);
}

TEST_F(SharedRooms, AResumeReachingAnotherNodeTakesThePlayerOverWithExactlyWhatHeMissed) {
  constexpr double kGrace = 2;
  std::vector<std::string> grace{"--resume-grace", "2"};
  unsigned short one = startNode("one", 0, grace), two = startNode("two", 0, grace);
  auto a = player(two, "Ann"), b = player(one, "Bob");
  a->send({{"t", "chatSub"}, {"channels", {"game"}}});
  b->send({{"t", "chatSub"}, {"channels", {"game"}}});
  int mseq = b->waitFor("chatSubscribed")["mseq"];
  a->send({{"t", "create"}, {"name", "match"}, {"max", 2}});
  ASSERT_TRUE(a->waitFor("joined").is_object());
  b->send({{"t", "join"}, {"name", "match"}});
  Json joined = b->waitFor("joined");
  ASSERT_TRUE(joined.is_object());
  ASSERT_TRUE(a->waitFor("entered").is_object());
  a->send({{"t", "stream"}, {"values", {"one"}}});
  int seq = b->waitFor("stream")["seq"];

  // Bob's phone loses its network; while he is away Ann plays on and chats.
  b->vanish();
  a->send({{"t", "stream"}, {"values", {"two"}}});
  a->send({{"t", "chatPub"}, {"channel", "game"}, {"text", "still there?"}});
  a->send({{"t", "stream"}, {"values", {"three"}}});
  EXPECT_TRUE(a->waitFor("chat").is_object());
  auto resume = [&](unsigned short port, const std::string& secret, int room, int last, int outside) {
    auto c = std::make_unique<TestClient>(port);
    c->send({{"t", "resume"}, {"v", 1}, {"token", secret}, {"rid", room}, {"seq", last}, {"mseq", outside}});
    return c;
  };

  // His new connection reaches the other node.
  auto back = resume(two, token(*b), joined["rid"], seq, mseq);
  Json resumed = back->waitFor("resumed", 5);
  ASSERT_TRUE(resumed.is_object());
  EXPECT_EQ(resumed["missed"], 3);
  std::vector<Json> got;
  for (int i = 0; i < 3; ++i) got.push_back(back->next(2).value_or(Json()));
  EXPECT_EQ(got[0]["values"][0], "two");
  EXPECT_EQ(got[1]["text"], "still there?");
  EXPECT_EQ(got[2]["values"][0], "three");
  // Rising room numbers; Ann's view of his drop ("away") took one of them.
  EXPECT_GT(got[0]["seq"], seq);
  for (int i = 1; i < 3; ++i) EXPECT_GT(got[i]["seq"], got[i - 1]["seq"]);

  // He plays on from there, once; Ann saw nothing of it, not even when his old node's grace ends.
  a->send({{"t", "stream"}, {"values", {"four"}}});
  Json four = back->waitFor("stream");
  EXPECT_EQ(four["values"][0], "four");
  back->send({{"t", "chatPub"}, {"channel", "game"}, {"text", "back"}});
  EXPECT_EQ(a->waitFor("chat")["sender"], "Bob");
  Json echo = back->waitFor("chat");
  EXPECT_EQ(echo["text"], "back");
  std::vector<Json> later = back->drain(kGrace + 1);
  EXPECT_TRUE(later.empty()) << later.front().dump();
  for (const Json& m : a->drain(0.2)) {
    EXPECT_NE(m["t"], "gone") << m.dump();
    EXPECT_NE(m["t"], "entered") << m.dump();
  }

  // He can come back to the first node in turn, with the fresh token the resume gave him; his first
  // token and a stranger's are refused on either node.
  const std::string fresh = resumed.value("token", "");
  ASSERT_FALSE(fresh.empty());
  EXPECT_NE(fresh, token(*b));
  back->vanish();
  auto replayed = resume(one, token(*b), joined["rid"], echo["seq"], mseq);
  EXPECT_EQ(replayed->waitFor("error", 5)["code"], "resume") << "the first token served its one resume";
  auto again = resume(one, fresh, joined["rid"], echo["seq"], mseq);
  Json second = again->waitFor("resumed", 5);
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["missed"], 0);
  a->send({{"t", "stream"}, {"values", {"five"}}});
  EXPECT_EQ(again->waitFor("stream")["values"][0], "five");
  auto stranger = resume(two, std::string(32, 'f'), joined["rid"], echo["seq"], mseq);
  EXPECT_EQ(stranger->waitFor("error", 5)["code"], "resume");
  EXPECT_TRUE(stranger->waitEnded());
}

TEST_F(SharedRooms, RoomChangesDuringAShortCutToRedisGoThroughOnceItIsBack) {
  LoopbackProxy cable(redisPort_);
  unsigned short one = startNode("one", cable.port()), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  ASSERT_TRUE(a->waitFor("entered").is_object());

  // Node one loses Redis for a second and a half, well within the time-to-live of its sign of life.
  cable.cut();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  a->send({{"t", "stream"}, {"values", {"during"}}});
  a->send({{"t", "leave"}});
  EXPECT_TRUE(a->waitFor("left").is_object());
  EXPECT_TRUE(b->drain(0.7).empty()) << "nothing can reach Bob while node one is cut off";
  cable.restore();

  Json during = b->waitFor("stream", 5);
  EXPECT_EQ(during["values"][0], "during");
  Json gone = b->waitFor("gone", 5);
  ASSERT_TRUE(gone.is_object()) << "the leave made while Redis was away went through";
  EXPECT_EQ(gone["actor"], 1);
  EXPECT_EQ(gone["master"], 2);
  EXPECT_EQ(gone["seq"], during["seq"].get<int>() + 1);
  for (const Json& m : b->drain(0.5)) EXPECT_NE(m["t"], "gone") << "once";
  // Node one is still one of the game: a room made there is joined from node two.
  auto c = player(one, "Cid");
  c->send({{"t", "create"}, {"name", "again"}, {"max", 2}});
  ASSERT_TRUE(c->waitFor("joined", 5).is_object());
  b->send({{"t", "leave"}});
  b->send({{"t", "join"}, {"name", "again"}});
  EXPECT_TRUE(b->waitFor("joined", 5).is_object());
}

}  // namespace

TEST_F(SharedRooms, AGameThatRestartedRejoinsOnAnotherNodeWithTheWholeStream) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(two, "Ann"), b = player(one, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  a->send({{"t", "stream"}, {"values", {"one"}}});
  ASSERT_EQ(b->waitFor("stream")["values"][0], "one");
  a->send({{"t", "stream"}, {"values", {"two", true}}});
  ASSERT_EQ(b->waitFor("stream")["values"][0], "two");

  // Bob's game restarts: his socket goes, and the new game knows only his token.
  b->vanish();
  EXPECT_EQ(a->waitFor("away")["actor"], 2) << "Ann is told he is away";
  auto back = std::make_unique<TestClient>(two);
  back->send({{"t", "resume"}, {"v", 1}, {"token", token(*b)}, {"rid", 0}, {"seq", 0}, {"mseq", 0}, {"whole", true}});
  Json resumed = back->waitFor("resumed", 5);
  ASSERT_TRUE(resumed.is_object());
  EXPECT_EQ(resumed["missed"], 0);
  Json rejoined = back->waitFor("rejoined", 5);
  ASSERT_TRUE(rejoined.is_object());
  EXPECT_EQ(rejoined["actor"], 2);
  EXPECT_EQ(rejoined["room"]["name"], "match");
  EXPECT_EQ(rejoined["ticks"], Json::parse(R"([[1,["one"]],[1,["two",true]]])"));
  EXPECT_EQ(a->waitFor("back")["actor"], 2) << "and that he is back";

  a->send({{"t", "stream"}, {"values", {"three"}}});
  EXPECT_EQ(back->waitFor("stream")["values"][0], "three") << "the match goes on from there";
}

TEST_F(SharedRooms, ADepartureDuringTheMatchIsKeptAmongTheTicksOfARejoin) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(two, "Ann"), b = player(one, "Bob"), c = player(two, "Cy");
  a->send({{"t", "create"}, {"name", "three"}, {"max", 3}});
  ASSERT_TRUE(a->waitFor("joined", 2).is_object());
  for (TestClient* joiner : {b.get(), c.get()}) {
    joiner->send({{"t", "join"}, {"name", "three"}});
    ASSERT_TRUE(joiner->waitFor("joined", 2).is_object());
  }
  c->send({{"t", "props"}, {"props", {{"col", "Yellow"}}}});
  ASSERT_EQ(b->waitFor("playerProps")["actor"], 3);
  a->send({{"t", "stream"}, {"values", {"one"}}});
  ASSERT_EQ(b->waitFor("stream")["values"][0], "one");
  c->send({{"t", "leave"}});
  ASSERT_EQ(b->waitFor("gone")["actor"], 3);
  a->send({{"t", "stream"}, {"values", {"two"}}});
  ASSERT_EQ(b->waitFor("stream")["values"][0], "two");

  // Bob's game restarts and comes back on the other node: Cy's departure is where it happened.
  b->vanish();
  EXPECT_EQ(a->waitFor("away")["actor"], 2);
  auto back = std::make_unique<TestClient>(two);
  back->send({{"t", "resume"},
              {"v", 1},
              {"token", token(*b)},
              {"rid", 0},
              {"seq", 0},
              {"mseq", 0},
              {"whole", true}});
  Json rejoined = back->waitFor("rejoined", 5);
  ASSERT_TRUE(rejoined.is_object());
  EXPECT_EQ(
      rejoined["ticks"],
      Json::parse(
          R"([[1,["one"]],[3,{"left":{"actor":3,"nick":"Cy","props":{"col":"Yellow"}}}],[1,["two"]]])"));
}

TEST_F(SharedRooms, NodesSettleARaceForTheTurnAsOneServerDoes) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  a->send({{"t", "stream"}, {"values", {"t,5,f,n"}}});
  Json first = b->waitFor("stream");
  ASSERT_TRUE(first.is_object());
  const uint64_t heard = first["seq"];
  a->send({{"t", "stream"}, {"values", {"f,5,t,Red1"}}});
  ASSERT_TRUE(b->waitFor("stream").is_object());

  // Bob's request from before Ann's choice is stale; one naming what he has heard now is not.
  b->send({{"t", "master"}, {"actor", 2}, {"seq", heard}});
  Json stale = b->waitFor("error");
  EXPECT_EQ(stale["code"], "staleMaster");
  b->send({{"t", "master"}, {"actor", 2}, {"seq", heard + 1}});
  Json granted = a->waitFor("master");
  ASSERT_TRUE(granted.is_object());
  EXPECT_EQ(granted["actor"], 2);

  // Ann rolls in the very frames the role moved: she is told, and a copy of her last relayed tick
  // stays silent.
  a->send({{"t", "stream"}, {"values", {"f,5,t,Red1"}}});
  a->send({{"t", "stream"}, {"values", {"t,3,f,n"}}});
  Json told = a->waitFor("error");
  EXPECT_EQ(told["code"], "notMaster");
  EXPECT_EQ(told["seq"], granted["seq"]) << "the room's last event";
  EXPECT_FALSE(b->waitFor("stream", 0.3).is_object()) << "nobody got her roll";

  // She rebuilds from the room's own order, connected all along.
  a->send({{"t", "rewind"}});
  Json rejoined = a->waitFor("rejoined", 5);
  ASSERT_TRUE(rejoined.is_object());
  EXPECT_EQ(rejoined["ticks"], Json::parse(R"([[1,["t,5,f,n"]],[1,["f,5,t,Red1"]]])"));
  b->send({{"t", "stream"}, {"values", {"t,2,f,n,clock"}}});
  EXPECT_EQ(a->waitFor("stream")["values"][0], "t,2,f,n,clock") << "and plays on live";
}
