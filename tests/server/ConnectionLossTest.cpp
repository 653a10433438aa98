#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "NetworkFixture.h"

// Two players in a room with the match under way (A is the master client and streams); B is the
// one whose connection goes.
class ConnectionLossTest : public NetworkTest {
 protected:
  void SetUp() override {
    // One second each keeps the waits short while leaving room to look before and after the grace
    // ends.
    limits.resumeGrace = 1.0;
    limits.idleTimeout = 1.0;
  }
  void startMatch() {
    a = player("A");
    b = player("B");
    // meet returns after A has seen B enter, so A is actor 1 and B actor 2, the numbers the tests
    // expect.
    rid = meet(*a, "R", 2, *b)["rid"];
    b->send({{"t", "chatSub"}, {"channels", {"Quorvane"}}});
    // B keeps two places: mseq, taken from the chat answer, and seq, taken from the room's events.
    // A resume needs both.
    bMseq = b->waitFor("chatSubscribed")["mseq"];
    a->send({{"t", "stream"}, {"values", {"one"}}});
    // Waiting for the tick makes its seq the last one B has seen; a resume from bSeq then owes B
    // just what comes later.
    Json one = b->waitFor("stream");
    ASSERT_EQ(one["values"][0], "one");
    bSeq = one["seq"];
  }
  // A new connection resuming B's player from the last places B received.
  std::unique_ptr<TestClient> resumeB() {
    auto back = connect();
    // The resume stands where hello would. The token is looked up by the address of B's client, so
    // b must stay held after its connection is gone.
    back->send({{"t", "resume"},
                {"v", 1},
                {"token", tokens[b.get()]},
                {"rid", rid},
                {"seq", bSeq},
                {"mseq", bMseq}});
    return back;
  }
  static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Members of this class are destroyed before those of the base, so both clients go before the
  // server does.
  std::unique_ptr<TestClient> a, b;
  uint64_t rid = 0, bSeq = 0, bMseq = 0;
};

TEST_F(ConnectionLossTest, VanishedPlayerKeepsHisPlaceUntilTheGraceEndsThenCannotResume) {
  startMatch();
  auto start = std::chrono::steady_clock::now();
  b->vanish();
  // Half of the one second grace: an immediate departure would show up here, while a correct one
  // is still to come.
  for (const Json& msg : a->drain(0.5)) EXPECT_NE(msg["t"], "gone") << "no departure within the grace";
  Json gone = a->waitFor("gone", 3);
  ASSERT_TRUE(gone.is_object()) << "the departure is seen once the grace is over";
  EXPECT_GE(secondsSince(start), limits.resumeGrace - 0.05);
  EXPECT_EQ(gone["actor"], 2);
  EXPECT_EQ(gone["master"], 1);

  // B's token and places were good, but the player has left, so the answer is an error followed by
  // a normal close (1000).
  auto late = resumeB();
  EXPECT_EQ(late->waitFor("error")["code"], "resume");
  ASSERT_TRUE(late->waitEnded());
  EXPECT_EQ(late->closeCode(), 1000);
}

TEST_F(ConnectionLossTest, ResumeWithinTheGraceGetsExactlyWhatWasMissedOnceInOrder) {
  startMatch();
  b->vanish();
  a->send({{"t", "stream"}, {"values", {"two"}}});
  a->send({{"t", "chatSub"}, {"channels", {"Quorvane"}}});
  a->send({{"t", "chatPub"}, {"channel", "Quorvane"}, {"text", "hi"}});
  a->send({{"t", "stream"}, {"values", {"three"}}});
  std::vector<Json> seenByA = a->drain(0.1);

  auto back = resumeB();
  Json resumed = back->waitFor("resumed");
  ASSERT_TRUE(resumed.is_object());
  EXPECT_EQ(resumed["missed"], 3);
  std::vector<Json> missed = back->drain();
  ASSERT_EQ(missed.size(), 3u);
  EXPECT_EQ(missed[0]["values"][0], "two");
  EXPECT_EQ(missed[1]["text"], "hi");
  EXPECT_EQ(missed[1]["sender"], "A");
  EXPECT_EQ(missed[2]["values"][0], "three");
  // The room's own numbers, rising; the other player's "away" and "back" take numbers of their own.
  EXPECT_GT(missed[0]["seq"], bSeq);
  EXPECT_GT(missed[1]["seq"], missed[0]["seq"]);
  EXPECT_GT(missed[2]["seq"], missed[1]["seq"]);

  a->send({{"t", "stream"}, {"values", {"four"}}});
  EXPECT_EQ(back->waitFor("stream")["values"][0], "four") << "the match goes on";
  back->drain(limits.resumeGrace + 0.3);
  for (const Json& msg : a->drain(0.1)) seenByA.push_back(msg);
  std::vector<std::string> seen;
  for (const Json& msg : seenByA) {
    EXPECT_NE(msg["t"], "gone") << "the other player never saw him leave";
    if (msg["t"] == "away" || msg["t"] == "back") seen.push_back(msg["t"]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"away", "back"})) << "the drop and the return are told";
}

TEST_F(ConnectionLossTest, ABeatIsAnsweredAtOnceAtAnyStageAndNeverReplayedByAResume) {
  auto fresh = connect();
  fresh->send({{"t", "beat"}});
  std::optional<Json> early = fresh->next();
  ASSERT_TRUE(early);
  // Comparing the whole message shows that the answer carries no seq or mseq, so it takes no place
  // a resume could count.
  EXPECT_EQ(*early, Json({{"t", "beat"}})) << "answered before hello, with no place";

  startMatch();
  b->send({{"t", "beat"}});
  EXPECT_EQ(b->next(), Json({{"t", "beat"}}));
  b->vanish();
  a->send({{"t", "stream"}, {"values", {"two"}}});
  a->drain(0.1);
  auto back = resumeB();
  // Just the tick is owed: the beat answered before the drop adds nothing to the count.
  EXPECT_EQ(back->waitFor("resumed")["missed"], 1);
  std::vector<Json> missed = back->drain();
  ASSERT_EQ(missed.size(), 1u);
  EXPECT_EQ(missed[0]["values"][0], "two");
}

TEST_F(ConnectionLossTest, SilentPhoneIsNoticedByTheHeartbeatWithinSeconds) {
  startMatch();
  auto start = std::chrono::steady_clock::now();
  // B no longer reads or answers pings: its socket stays open but nothing comes back.
  Json gone = a->waitFor("gone", 5);
  ASSERT_TRUE(gone.is_object());
  EXPECT_EQ(gone["actor"], 2);
  double took = secondsSince(start);
  // Silence must first last the idle timeout and then the grace: 1 + 1 s, accepted from 1.9 s up
  // to 3.5 s. The lower slack allows for B's last traffic coming shortly before start was read.
  EXPECT_GE(took, limits.idleTimeout + limits.resumeGrace - 0.1);
  EXPECT_LT(took, limits.idleTimeout + limits.resumeGrace + 1.5);
}

TEST_F(ConnectionLossTest, PlayerWhoClosesMidMatchLeavesAtOnceAndTheMatchGoesOn) {
  // With a grace of 10 s, a departure seen within one second cannot be a grace that ran out.
  limits.resumeGrace = 10;
  startMatch();
  // B takes the role first, so its leaving has to hand the role back to A.
  b->send({{"t", "master"}, {"actor", 2}});
  EXPECT_EQ(a->waitFor("master")["actor"], 2);
  b->send({{"t", "stream"}, {"values", {"b's roll"}}});
  EXPECT_EQ(a->waitFor("stream")["values"][0], "b's roll");

  auto start = std::chrono::steady_clock::now();
  b->close();
  Json gone = a->waitFor("gone", 2);
  ASSERT_TRUE(gone.is_object());
  EXPECT_LT(secondsSince(start), 1) << "a goodbye is no drop: no grace";
  EXPECT_EQ(gone["master"], 1) << "the role comes back to the one left";
  a->send({{"t", "stream"}, {"values", {"alone"}}});
  a->send({{"t", "leave"}});
  EXPECT_TRUE(a->waitFor("left").is_object());
  EXPECT_FALSE(a->ended());
}

TEST_F(ConnectionLossTest, SlowReaderIsCutOffAndMayResumeWhileTheServerServesOthers) {
  limits.resumeGrace = 10;
  limits.idleTimeout = 30;           // only the full queue may cut the reader off
  limits.maxMissedWhileAway = 1000;  // and the ticks it misses afterwards do not end its grace
  limits.maxQueuedMessages = 32;
  limits.maxMessageBytes = 8192;
  limits.maxStreamBytes = 4096;
  limits.messagesPerSecond = 1e6;
  limits.messageBurst = 1e6;
  a = player("A");
  auto slow = player("S", 4096);
  meet(*a, "R", 2, *slow);
  const std::string filler(3500, 'f');
  int sent = 0;
  while (sent < 5000 && server().metric("ludo_errors_total{kind=\"slowReader\"}") < 1) {
    for (int i = 0; i < 20; ++i, ++sent) a->send({{"t", "stream"}, {"values", {filler, sent}}});
  }
  // What was sent may still be on its way to a busy server: give it time to read it all.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (server().metric("ludo_errors_total{kind=\"slowReader\"}") < 1 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(server().metric("ludo_errors_total{kind=\"slowReader\"}"), 1) << "after " << sent << " ticks";
  EXPECT_TRUE(slow->waitEnded(5)) << "the slow reader is closed, not left waiting";
  EXPECT_EQ(server().metric("ludo_players_waiting_resume"), 1) << "a cut-off player may resume";
  a->send({{"t", "nick"}, {"name", "A2"}});
  a->send({{"t", "leave"}});
  // The leave waits behind the ticks a busy server has still to read (seconds in a sanitizer build).
  EXPECT_TRUE(a->waitFor("left", 15).is_object()) << "the others are still served";
}

// A reader cut off for reading slowly resumes from the last message it read, and gets everything it
// missed on the new connection however small the queue, at the pace it reads.
TEST_F(ConnectionLossTest, ACutSlowReaderResumesAndGetsAllItMissed) {
  limits.resumeGrace = 10;
  limits.idleTimeout = 30;
  limits.maxQueuedMessages = 8;
  limits.maxMissedWhileAway = 5000;  // the ticks already on their way when it is cut do not end its grace
  limits.messagesPerSecond = 1e6;
  limits.messageBurst = 1e6;
  a = player("A");
  auto slow = player("S", 2048);
  Json joined = meet(*a, "R", 2, *slow);
  int sent = 0;
  while (sent < 20000 && server().metric("ludo_errors_total{kind=\"slowReader\"}") < 1)
    for (int i = 0; i < 20; ++i, ++sent) a->send({{"t", "stream"}, {"values", {std::string(40, 'v'), sent}}});
  ASSERT_EQ(server().metric("ludo_errors_total{kind=\"slowReader\"}"), 1) << "after " << sent << " ticks";
  // What reached the reader before the cut: its last place.
  uint64_t rid = joined["rid"], seq = joined["seq"].get<uint64_t>() + 1;  // its own arrival, at first
  int lastValue = -1;
  for (const Json& msg : slow->drain(0.3)) {
    if (msg.contains("seq")) seq = msg["seq"];
    if (msg["t"] == "stream") lastValue = msg["values"][1];
  }
  ASSERT_TRUE(slow->ended());
  a->send({{"t", "stream"}, {"values", {"after the cut", sent}}});
  // A beat is answered in turn: once it comes back, the server has read every tick before it.
  a->send({{"t", "beat"}});
  ASSERT_TRUE(a->waitFor("beat", 10).is_object());
  auto back = connect();
  back->send(
      {{"t", "resume"}, {"v", 1}, {"token", tokens[slow.get()]}, {"rid", rid}, {"seq", seq}, {"mseq", 0}});
  Json resumed = back->waitFor("resumed", 5);
  ASSERT_TRUE(resumed.is_object()) << "the cut reader's place is still kept";
  EXPECT_GT(resumed["missed"].get<int>(), limits.maxQueuedMessages)
      << "more than a queue's worth comes again";
  int next = lastValue + 1;
  bool inOrder = true;
  while (next <= sent) {
    auto msg = back->next(5);
    ASSERT_TRUE(msg) << "tick " << next << " did not come; ended " << back->ended();
    if ((*msg)["t"] != "stream") continue;
    if ((*msg)["values"][1] != next) inOrder = false;
    ++next;
  }
  EXPECT_TRUE(inOrder) << "each missed tick once, in order";
  EXPECT_FALSE(back->ended()) << "the replay does not cut the new connection off again";
}

TEST_F(ConnectionLossTest, ResumeReplacesAConnectionTheServerStillThinksAlive) {
  startMatch();
  // B's phone has a new connection before the server noticed the old one go.
  auto back = resumeB();
  Json resumed = back->waitFor("resumed");
  ASSERT_TRUE(resumed.is_object());
  // B had received everything up to bSeq, so the new connection is owed nothing.
  EXPECT_EQ(resumed["missed"], 0);
  ASSERT_TRUE(b->waitEnded());
  EXPECT_EQ(b->closeCode(), 1000) << "the old connection is closed as replaced";
  a->send({{"t", "stream"}, {"values", {"two"}}});
  EXPECT_EQ(back->waitFor("stream")["values"][0], "two");
  for (const Json& msg : a->drain(0.1)) EXPECT_NE(msg["t"], "gone");
}
