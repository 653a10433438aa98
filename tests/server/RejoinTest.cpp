#include <functional>

#include "RulesFixture.h"

using Ending = server::RoomManager::Ending;

// Two players in a match: A streams first, then B takes the master client and streams; B's game
// restarts and comes back with nothing but his token.
class RejoinTest : public RulesTest {
 protected:
  void SetUp() override { start("R"); }
  // A and B meet in the room name and play a little.
  void start(const std::string& name) {
    a = &connect("A");
    b = &connect("B");
    create(*a, name, {{"Type", "Ludo"}});
    join(*b, name);
    streamOut(*a, {"one"});
    streamOut(*a, {"one"});  // unchanged: never relayed, never kept
    streamOut(*a, {"two", true});
    send(*a, {{"t", P::kMaster}, {"actor", 2}});
    streamOut(*b, {"three"});
  }
  // A new connection rejoining afresh with token.
  Client& rejoin(const std::string& token) {
    Client& c = clients.emplace_back();
    c.id = rules().open(c.peer, now);
    send(c, {{"t", P::kResume}, {"v", P::kVersion}, {"token", token}, {"rid", 0}, {"seq", 0}, {"mseq", 0},
             {"whole", true}});
    return c;
  }
  Client* a = nullptr;
  Client* b = nullptr;
};

TEST_F(RejoinTest, ARestartedGameGetsTheRoomAndTheMatchsWholeStreamThenPlaysOn) {
  rules().end(b->id, Ending::Dropped, now);
  Json away = a->peer.last(P::kAway);
  ASSERT_TRUE(away.is_object()) << "the other player is told of the drop";
  EXPECT_EQ(away["actor"], 2);
  EXPECT_EQ(away["grace"], limits.resumeGrace);
  streamOut(*a, {"four"});  // not the master: dropped, not kept

  Client& back = rejoin(b->token);
  auto got = back.peer.of();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["t"], P::kResumed);
  EXPECT_EQ(got[0]["missed"], 0);
  EXPECT_NE(got[0]["token"], b->token) << "the token turns over";
  const Json& r = got[1];
  EXPECT_EQ(r["t"], P::kRejoined);
  EXPECT_EQ(r["actor"], 2);
  EXPECT_EQ(r["room"]["name"], "R");
  EXPECT_EQ(r["room"]["props"]["Type"], "Ludo");
  EXPECT_EQ(r["room"]["master"], 2);
  EXPECT_EQ(r["room"]["players"].size(), 2u);
  EXPECT_EQ(r["ticks"], Json::parse(R"([[1,["one"]],[1,["two",true]],[2,["three"]]])"));
  EXPECT_EQ(r["seq"], a->peer.last(P::kBack)["seq"]) << "the room as it stands, his return included";
  EXPECT_EQ(a->peer.last(P::kBack)["actor"], 2);

  // Play goes on from there; a short drop later resumes right after the rejoin.
  streamOut(back, {"five"});
  EXPECT_EQ(a->peer.last(P::kStream)["values"][0], "five");
  rules().end(back.id, Ending::Dropped, now);
  send(*a, {{"t", P::kMaster}, {"actor", 1}});
  streamOut(*a, {"six"});
  Client& again = clients.emplace_back();
  again.id = rules().open(again.peer, now);
  send(again, {{"t", P::kResume}, {"v", P::kVersion}, {"token", got[0]["token"]}, {"rid", r["rid"]},
               {"seq", r["seq"]}, {"mseq", 0}});
  auto missed = again.peer.of();
  ASSERT_EQ(missed.size(), 3u);
  EXPECT_EQ(missed[0]["missed"], 2);
  EXPECT_EQ(missed[1]["t"], P::kMaster);
  EXPECT_EQ(missed[2]["values"][0], "six");
}

TEST_F(RejoinTest, ARejoinThatCannotBeAnsweredIsRefusedAndCloses) {
  struct Case {
    const char* what;
    std::function<std::string()> token;
  };
  const std::vector<Case> cases = {
      {"a token nobody holds", [] { return std::string("nobody"); }},
      {"a spent token",
       [this] {
         rules().end(b->id, Ending::Dropped, now);
         std::string spent = b->token;
         rejoin(spent);
         return spent;
       }},
      {"a player in no room",
       [this] {
         Client& c = connect("C");
         rules().end(c.id, Ending::Dropped, now);
         return c.token;
       }},
      {"the grace over",
       [this] {
         rules().end(b->id, Ending::Dropped, now);
         now += limits.resumeGrace + 1;
         rules().tick(now);
         return b->token;
       }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    if (i > 0) start("R" + std::to_string(i));
    Client& back = rejoin(c.token());
    EXPECT_EQ(back.peer.errors(), std::vector<std::string>{P::kResumeRefused});
    EXPECT_EQ(back.peer.closeCode, P::kCloseNormal);
    EXPECT_TRUE(back.peer.of(P::kRejoined).empty());
  }
}

// The same match on a server that keeps four ticks of a match's stream.
class ShortKeptRejoinTest : public RejoinTest {
 protected:
  void SetUp() override {
    limits.maxKeptStream = 4;
    RejoinTest::SetUp();
  }
};

TEST_F(ShortKeptRejoinTest, AMatchLongerThanTheKeptStreamCannotBeRebuilt) {
  streamOut(*b, {"four"});
  Client& within = rejoin(b->token);
  ASSERT_EQ(within.peer.last(P::kRejoined)["ticks"].size(), 4u);

  streamOut(within, {"five"});  // past the bound: the stream is no longer whole
  rules().end(within.id, Ending::Dropped, now);
  Client& past = rejoin(within.peer.last(P::kResumed)["token"]);
  EXPECT_EQ(past.peer.errors(), std::vector<std::string>{P::kResumeRefused});
  EXPECT_NE(past.peer.last(P::kError)["message"].get<std::string>().find("too long"), std::string::npos);
  EXPECT_EQ(a->peer.last(P::kGone)["actor"], 2) << "he leaves, and the other player is told";
}

// A room of three: C leaves for good, in any of the ways a player can, and B's game restarts
// afterwards. The departure keeps its place among the match's ticks, with C as the room showed him,
// so that B's rebuild takes him out of the match at the same point as the others did.
TEST_F(RulesTest, ADepartureDuringTheMatchIsKeptInItsPlaceAmongTheTicks) {
  struct Case {
    const char* what;
    bool streamBegun;  // C leaves after the first tick (during the match) or before (in the lobby)
    std::function<void(Client&)> leaves;
  };
  const std::vector<Case> cases = {
      {"a leave request", true,
       [this](Client& c) {
         send(c, {{"t", P::kLeave}});
       }},
      {"a bye", true,
       [this](Client& c) {
         send(c, {{"t", P::kBye}});
       }},
      {"a drop whose grace ends", true,
       [this](Client& c) {
         rules().end(c.id, Ending::Dropped, now);
         now += limits.resumeGrace + 1;
         rules().tick(now);
       }},
      {"a leave before the stream began", false,
       [this](Client& c) {
         send(c, {{"t", P::kLeave}});
       }},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.what);
    const std::string name = "T" + std::to_string(i);
    Client& a = connect("A");
    Client& b = connect("B");
    Client& c = connect("C");
    create(a, name, {{"Type", "Ludo"}}, 3);
    join(b, name);
    join(c, name);
    send(c, {{"t", P::kProps}, {"props", {{"col", "Yellow"}}}});
    if (k.streamBegun) streamOut(a, {"one"});
    k.leaves(c);
    ASSERT_EQ(a.peer.last(P::kGone)["actor"], 3);
    streamOut(a, {"two"});

    rules().end(b.id, Ending::Dropped, now);
    Client& back = clients.emplace_back();
    back.id = rules().open(back.peer, now);
    send(back, {{"t", P::kResume},
                {"v", P::kVersion},
                {"token", b.token},
                {"rid", 0},
                {"seq", 0},
                {"mseq", 0},
                {"whole", true}});
    const Json ticks = back.peer.last(P::kRejoined)["ticks"];
    if (!k.streamBegun) {
      EXPECT_EQ(ticks, Json::parse(R"([[1,["two"]]])")) << "a lobby departure is no part of the match";
      continue;
    }
    ASSERT_EQ(ticks.size(), 3u) << ticks.dump();
    EXPECT_EQ(ticks[0], Json::parse(R"([1,["one"]])"));
    EXPECT_EQ(ticks[1], Json::parse(R"([3,{"left":{"actor":3,"nick":"C","props":{"col":"Yellow"}}}])"));
    EXPECT_EQ(ticks[2], Json::parse(R"([1,["two"]])"));
  }
}
