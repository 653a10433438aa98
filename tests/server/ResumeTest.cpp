/*
 * Checks how a player who loses his connection gets his place in the room back, and when he loses
 * it for good. SetUp puts A (actor 1, master) and B (actor 2) in room R; a test then ends a
 * connection as Dropped, moves now, lets A act meanwhile, and has resumeB come back with B's token
 * and the last numbers B received. The grace runs on the test's clock, so its end shows up once
 * tick is called with a later time. The rules are built during SetUp, so limits changed afterwards
 * call for a manager of the test's own.
 */
#include "RulesFixture.h"

using Ending = server::RoomManager::Ending;

// Two players in a room, the second of whom will drop.
class ResumeTest : public RulesTest {
 protected:
  void SetUp() override {
    a = &connect("A");
    b = &connect("B");
    create(*a, "R");
    join(*b, "R");
    // B's subscription lets chat reach him too, so a resume can be checked on stream ticks and
    // chat lines mixed in one order.
    send(*b, {{"t", P::kChatSub}, {"channels", {"Quorvane"}}});
  }
  // A new connection for b's player that resumes from b's last room event.
  Client& resumeB() {
    // The place to resume from is read out of B's own record: the rid of his last join, and the
    // last seq and mseq found in any message. A test moves that place by editing b->peer.texts;
    // taking a text away makes the server send it again.
    auto joined = b->peer.last(P::kJoined);
    uint64_t seq = 0;
    for (const auto& msg : b->peer.of())
      if (msg.contains("seq")) seq = msg["seq"];
    uint64_t mseq = 0;
    for (const auto& msg : b->peer.of())
      if (msg.contains("mseq")) mseq = msg["mseq"];
    // The rules are handed a reference to the peer inside this Client. A deque keeps its elements
    // where they are when more are added at the end, which a vector would not.
    Client& c = clients.emplace_back();
    c.id = rules().open(c.peer, now);
    send(c, {{"t", P::kResume},
             {"v", P::kVersion},
             {"token", b->token},
             {"rid", joined["rid"]},
             {"seq", seq},
             {"mseq", mseq}});
    return c;
  }
  Client* a = nullptr;
  Client* b = nullptr;
};

TEST_F(ResumeTest, ResumeWithinTheGraceGetsExactlyTheMissedEventsInOrder) {
  streamOut(*a, {"before"});
  rules().end(b->id, Ending::Dropped, now);
  // One second short of the grace, so this tick must leave B's place alone.
  now += limits.resumeGrace - 1;
  rules().tick(now);
  streamOut(*a, {"one"});
  send(*a, {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", "two"}});
  streamOut(*a, {"three"});
  EXPECT_TRUE(a->peer.of(P::kGone).empty()) << "the other player sees no departure within the grace";

  Client& back = resumeB();
  auto got = back.peer.of();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0]["t"], P::kResumed);
  EXPECT_EQ(got[1]["values"][0], "one");
  EXPECT_EQ(got[2]["text"], "two");
  EXPECT_EQ(got[3]["values"][0], "three");

  streamOut(*a, {"four"});
  EXPECT_EQ(back.peer.last(P::kStream)["values"][0], "four") << "the resumed connection carries on";
  // The one tick is "before", received ahead of the drop; "four" must not add a second.
  EXPECT_TRUE(b->peer.of(P::kStream).size() == 1) << "nothing more reaches the old connection";
  // Twice the grace passes, so a countdown left running from the drop would remove B here.
  now += limits.resumeGrace * 2;
  rules().tick(now);
  EXPECT_TRUE(a->peer.of(P::kGone).empty());
}

TEST_F(ResumeTest, ResumeReplacesAConnectionNotYetNoticedGone) {
  streamOut(*a, {"one"});
  // The tick vanishes from B's record, so resumeB reports the seq before it and "one" comes again.
  // No end is reported first: the resume itself must close the old connection.
  b->peer.texts.pop_back();  // lost on the way
  Client& back = resumeB();
  EXPECT_EQ(b->peer.closeCode, P::kCloseNormal);
  auto got = back.peer.of();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1]["values"][0], "one");
  rules().end(b->id, Ending::Dropped, now);
  now += limits.resumeGrace + 1;
  rules().tick(now);
  EXPECT_TRUE(a->peer.of(P::kGone).empty()) << "the old connection's end does not touch the resumed player";
}

TEST_F(ResumeTest, AfterTheGraceThePlayerLeavesAndCannotResume) {
  rules().end(b->id, Ending::Dropped, now);
  now += limits.resumeGrace + 0.1;
  rules().tick(now);
  EXPECT_EQ(a->peer.last(P::kGone)["actor"], 2);
  EXPECT_EQ(a->peer.last(P::kGone)["master"], 1);
  Client& late = resumeB();
  EXPECT_EQ(late.peer.errors(), std::vector<std::string>{P::kResumeRefused});
  EXPECT_EQ(late.peer.closeCode, P::kCloseNormal);
}

TEST_F(ResumeTest, MasterDroppingKeepsTheRoleWithinTheGrace) {
  rules().end(a->id, Ending::Dropped, now);
  now += 1;
  rules().tick(now);
  EXPECT_TRUE(b->peer.of(P::kGone).empty());
  now += limits.resumeGrace;
  rules().tick(now);
  EXPECT_EQ(b->peer.last(P::kGone)["master"], 2) << "the departure hands the role over";
}

TEST_F(ResumeTest, WrongTokenOrUnknownPlaceIsRefused) {
  Client& stranger = clients.emplace_back();
  stranger.id = rules().open(stranger.peer, now);
  send(stranger,
       {{"t", P::kResume}, {"v", P::kVersion}, {"token", "guess"}, {"rid", 1}, {"seq", 1}, {"mseq", 0}});
  EXPECT_EQ(stranger.peer.errors(), std::vector<std::string>{P::kResumeRefused});

  Client& far = clients.emplace_back();
  far.id = rules().open(far.peer, now);
  // The token is B's real one, so the refusal is down to the place: seq 999 lies far beyond the
  // few events this room has had.
  send(far,
       {{"t", P::kResume}, {"v", P::kVersion}, {"token", b->token}, {"rid", 1}, {"seq", 999}, {"mseq", 0}});
  EXPECT_EQ(far.peer.errors(), std::vector<std::string>{P::kResumeRefused});
  EXPECT_TRUE(a->peer.of(P::kGone).empty()) << "a refused resume leaves the player as he was";
}

TEST_F(ResumeTest, MissingMoreThanTheAllowanceEndsTheGraceAtOnce) {
  limits.maxMissedWhileAway = 4;  // rules of their own under a smaller allowance
  server::RoomManager small(limits, random, metrics, log, [] { return std::string("tok"); });
  RecordingPeer pa, pb;
  auto hello = [&](RecordingPeer& peer) {
    uint64_t id = small.open(peer, 0);
    small.receive(id, Json{{"t", P::kHello}, {"v", P::kVersion}, {"app", "ludo"}, {"appVersion", "1"}}.dump(),
                  0);
    return id;
  };
  uint64_t ia = hello(pa);
  small.receive(ia, Json{{"t", P::kCreate}, {"name", "R"}}.dump(), 0);
  uint64_t ib = hello(pb);
  small.receive(ib, Json{{"t", P::kJoin}, {"name", "R"}}.dump(), 0);
  small.end(ib, Ending::Dropped, 0);
  // The four values differ, since a tick equal to the last would not be relayed and so not be
  // missed. With 0 to 3 B misses exactly the 4 allowed; "fifth" makes it 5. The clock stays at 0.1
  // and tick is not called, so the count alone ends the grace.
  for (int i = 0; i < 4; ++i) small.receive(ia, Json{{"t", P::kStream}, {"values", {i}}}.dump(), 0.1);
  EXPECT_TRUE(pa.of(P::kGone).empty()) << "missing as many as allowed keeps the place";
  small.receive(ia, Json{{"t", P::kStream}, {"values", {"fifth"}}}.dump(), 0.1);
  EXPECT_EQ(pa.last(P::kGone)["actor"], 2) << "the one more ends the grace with no tick in between";
}

TEST_F(ResumeTest, EachResumeGivesANewTokenAndAnOldOneReplayedLaterIsRefused) {
  streamOut(*a, {"one"});
  rules().end(b->id, Ending::Dropped, now);
  Client& back = resumeB();
  std::string fresh = back.peer.last(P::kResumed).value("token", "");
  ASSERT_FALSE(fresh.empty());
  EXPECT_NE(fresh, b->token);

  // Someone who saw the first token replays it while the player is on his new connection.
  Client& thief = clients.emplace_back();
  thief.id = rules().open(thief.peer, now);
  send(thief,
       {{"t", P::kResume}, {"v", P::kVersion}, {"token", b->token}, {"rid", 1}, {"seq", 0}, {"mseq", 0}});
  EXPECT_EQ(thief.peer.errors(), std::vector<std::string>{P::kResumeRefused});
  EXPECT_EQ(back.peer.closeCode, 0) << "the live player keeps his connection";
  streamOut(*a, {"two"});
  EXPECT_EQ(back.peer.last(P::kStream)["values"][0], "two");

  // The new token resumes, once more with a token of its own.
  rules().end(back.id, Ending::Dropped, now);
  // B's record takes over the new connection's token and messages, so resumeB goes on from "two".
  // The texts are appended, not swapped in, because the join message that gives the rid is among
  // the old ones.
  b->token = fresh;
  b->peer.texts.insert(b->peer.texts.end(), back.peer.texts.begin(), back.peer.texts.end());
  Client& again = resumeB();
  ASSERT_TRUE(again.peer.last(P::kResumed).is_object()) << again.peer.errors().size();
  EXPECT_NE(again.peer.last(P::kResumed).value("token", ""), fresh);
}
