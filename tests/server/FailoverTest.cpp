// Nodes that follow Redis Sentinel to a new master: one master, one replica and three sentinels of
// the test's own on free loopback ports, and the master killed with SIGKILL in the middle of a match.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "LoopbackProxy.h"
#include "SharedRoomsFixture.h"

namespace {

using Json = TestClient::Json;
using Clock = std::chrono::steady_clock;

class Failover : public SharedRooms {
 protected:
  void SetUp() override {
    SharedRooms::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "ludo-sentinels-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }

  // Starts the replica, replicating from port (the master's, or a relay to it), and three sentinels
  // that watch the master and know the replica and one another.
  void startReplicaAndSentinels(int port) {
    replicaPort_ = FreeLoopbackPort();
    // The replica writes what it is sent into its own folder.
    replica_ =
        startRedisOn(replicaPort_, {"--replicaof", "127.0.0.1", std::to_string(port), "--dir", folder_});
    ASSERT_FALSE(replica_->waitFor("MASTER <-> REPLICA sync: Finished with success", 10).empty())
        << replica_->text();
    for (int i = 0; i < 3; ++i) {
      int sentinel = FreeLoopbackPort();
      std::string conf = folder_ + "/sentinel-" + std::to_string(i) + ".conf";
      std::ofstream(conf) << "port " << sentinel << "\nbind 127.0.0.1\ndaemonize no\n"
                          << "sentinel monitor ludo 127.0.0.1 " << redisPort_ << " 2\n"
                          << "sentinel down-after-milliseconds ludo 1000\n"
                          << "sentinel failover-timeout ludo 10000\n";
      sentinels_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"redis-sentinel", conf}));
      sentinelPorts_.push_back(sentinel);
    }
    for (auto& s : sentinels_) {
      ASSERT_FALSE(s->waitFor("\\+slave slave 127\\.0\\.0\\.1:" + std::to_string(replicaPort_), 30).empty())
          << s->text();
      for (int seen = 0; seen < 2; ++seen)
        ASSERT_FALSE(s->waitFor("\\+sentinel sentinel", 30).empty()) << s->text();
    }
  }
  // Waits until the replica has acknowledged every write the master took so far; true when it has.
  bool replicated() {
    server::RedisConnection redis("127.0.0.1", redisPort_, 6000);
    auto reply = redis.run(server::RedisConnection::Command{"WAIT", "1", "5000"});
    return reply && reply->integer >= 1;
  }
  // Waits until a sentinel has made the replica the master.
  bool switched() {
    for (auto& s : sentinels_)
      if (!s->waitFor("\\+switch-master ludo", 20).empty()) return true;
    return false;
  }
  // Two matches across the nodes of url: Ann on one and Bob on two in "busy", Cid on one and Dee
  // on two in "idle", where Cid's first tick has reached Dee.
  void meetTwice() {
    unsigned short one = startNodeAt("one", url()), two = startNodeAt("two", url());
    a = player(one, "Ann"), b = player(two, "Bob"), c = player(one, "Cid"), d = player(two, "Dee");
    for (auto [maker, joiner, name] :
         {std::tuple{a.get(), b.get(), "busy"}, std::tuple{c.get(), d.get(), "idle"}}) {
      maker->send({{"t", "create"}, {"name", name}, {"max", 2}});
      ASSERT_TRUE(maker->waitFor("joined").is_object());
      joiner->send({{"t", "join"}, {"name", name}});
      ASSERT_TRUE(joiner->waitFor("joined").is_object());
    }
    c->send({{"t", "stream"}, {"values", {"before"}}});
    ASSERT_EQ(d->waitFor("stream")["values"][0], "before");
  }
  // The idle match goes on after the failover.
  void idleMatchGoesOn() {
    c->send({{"t", "stream"}, {"values", {"after"}}});
    Json after = d->waitFor("stream", 15);
    EXPECT_EQ(after["values"][0], "after") << node("two").text();
    EXPECT_FALSE(c->ended() || d->ended());
    for (const Json& m : idleGot_) EXPECT_NE(m.value("t", ""), "gone") << m.dump();
  }

  void TearDown() override {
    SharedRooms::TearDown();
    sentinels_.clear();
    replica_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::string url() const {
    std::string hosts;
    for (int port : sentinelPorts_)
      hosts += (hosts.empty() ? "" : ",") + std::string("127.0.0.1:") + std::to_string(port);
    return "sentinel://" + hosts + "/ludo";
  }

  // What one player of a match got, and how his side of it ended.
  struct Side {
    std::vector<Json> got;
    bool ended() const { return closed || gone; }
    bool closed = false;
    bool gone = false;
  };
  // Reads what c has until timeout or the end of his side of the match.
  // The players of the idle match keep reading meanwhile (and answering the server's pings).
  void follow(TestClient& c, Side& side, double timeout) {
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    while (!side.ended() && Clock::now() < end) {
      auto m = c.next(0.05);
      if (m) {
        side.got.push_back(*m);
        side.gone |= m->value("t", "") == "gone";
      }
      side.closed |= c.ended();
      for (TestClient* idle : {this->c.get(), d.get()})
        if (idle && idle != &c)
          if (auto other = idle->next(0.001)) idleGot_.push_back(*other);
    }
  }
  // The values of the stream ticks in got, in order.
  static std::vector<int> ticks(const std::vector<Json>& got) {
    std::vector<int> out;
    for (const Json& m : got)
      if (m.value("t", "") == "stream" && m["values"][0].is_number()) out.push_back(m["values"][0]);
    return out;
  }

  std::unique_ptr<TestClient> a, b, c, d;
  std::vector<Json> idleGot_;  // what the idle match's players got while the busy one was followed
  std::string folder_;
  int replicaPort_ = 0;
  std::unique_ptr<ChildProcess> replica_;
  std::vector<std::unique_ptr<ChildProcess>> sentinels_;
  std::vector<int> sentinelPorts_;
};

TEST_F(Failover, NodesFollowSentinelToTheNewMasterAndNoMatchHangs) {
  ASSERT_NO_FATAL_FAILURE(startReplicaAndSentinels(redisPort_));
  ASSERT_NO_FATAL_FAILURE(meetTwice());
  ASSERT_TRUE(replicated()) << "the idle match is on the replica before the kill";

  // Ann plays on through the kill: a tick every 20 ms, each one different.
  Side ann, bob;
  int sent = 0;
  auto killed = Clock::now() + std::chrono::milliseconds(500);
  bool dead = false;
  while (Clock::now() < killed + std::chrono::seconds(1)) {
    if (!dead && Clock::now() >= killed) {
      redis_->stop(SIGKILL);
      dead = true;
    }
    a->send({{"t", "stream"}, {"values", {++sent}}});
    follow(*a, ann, 0.01);
    follow(*b, bob, 0.01);
  }
  ASSERT_TRUE(switched()) << sentinels_[0]->text();
  idleMatchGoesOn();
  RecordProperty("secondsFromKillToTheIdleMatchsNextTick",
                 std::to_string(std::chrono::duration<double>(Clock::now() - killed).count()));

  // The busy one goes on with every tick in order, or ends on both sides.
  follow(*a, ann, 3);
  follow(*b, bob, 3);
  RecordProperty("busyMatch", !ann.ended() && !bob.ended() ? "went on" : "ended");
  if (!ann.ended() && !bob.ended()) {
    a->send({{"t", "stream"}, {"values", {++sent}}});
    follow(*b, bob, 10);
    std::vector<int> expected;
    for (int i = 1; i <= sent; ++i) expected.push_back(i);
    EXPECT_EQ(ticks(bob.got), expected) << "every tick, once, in order";
    EXPECT_FALSE(bob.ended());
  } else {
    follow(*a, ann, 10);
    follow(*b, bob, 10);
    EXPECT_TRUE(ann.ended()) << "Ann's side of the match ended too";
    EXPECT_TRUE(bob.ended()) << "Bob's side of the match ended too";
  }
  uint64_t last = 0;
  for (const Json& m : bob.got)
    if (m.contains("seq")) {
      EXPECT_GT(m["seq"].get<uint64_t>(), last) << m.dump();
      last = m["seq"];
    }
}

TEST_F(Failover, AMatchWhoseLastTicksTheNewMasterLacksEndsOnBothSides) {
  // The replica hears the master through a relay that the test cuts before Ann's last ticks.
  LoopbackProxy link(redisPort_);
  ASSERT_NO_FATAL_FAILURE(startReplicaAndSentinels(link.port()));
  ASSERT_NO_FATAL_FAILURE(meetTwice());
  a->send({{"t", "stream"}, {"values", {1}}});
  ASSERT_EQ(b->waitFor("stream")["values"][0], 1);
  // Everything so far (the idle match's tick too) has reached the replica before the cut, however
  // slowly a busy machine copies it.
  ASSERT_TRUE(replicated());
  link.cut();
  for (int i = 2; i <= 4; ++i) {
    a->send({{"t", "stream"}, {"values", {i}}});
    ASSERT_EQ(b->waitFor("stream")["values"][0], i);
  }
  redis_->stop(SIGKILL);
  ASSERT_TRUE(switched()) << sentinels_[0]->text();

  // Both devices of the match see it end (their connection closed, or the other gone); the one that
  // sat still goes on.
  Side ann, bob;
  follow(*a, ann, 15);
  follow(*b, bob, 15);
  EXPECT_TRUE(ann.ended());
  EXPECT_TRUE(bob.ended());
  EXPECT_TRUE(ticks(bob.got).empty()) << "no tick comes again under a number Bob has had";
  idleMatchGoesOn();
}

}  // namespace
