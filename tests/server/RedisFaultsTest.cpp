// Nodes sharing their rooms through a Redis that misbehaves: one that stalls, one that runs out of
// memory, one that restarts from its append-only file, and nodes that are all killed at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SharedRoomsFixture.h"

namespace {

using Json = TestClient::Json;
using Clock = std::chrono::steady_clock;

class RedisFaults : public SharedRooms {
 protected:
  // Folders of the test's own go once every process that writes in them has stopped.
  void TearDown() override {
    SharedRooms::TearDown();
    for (const std::string& folder : folders_) std::filesystem::remove_all(folder);
  }
  std::vector<std::string> folders_;

  // Lets seconds pass while every one of clients keeps reading (and answering pings); what each got.
  static std::vector<std::vector<Json>> during(const std::vector<TestClient*>& clients, double seconds) {
    std::vector<std::vector<Json>> got(clients.size());
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end)
      for (size_t i = 0; i < clients.size(); ++i)
        if (auto m = clients[i]->next(0.05)) got[i].push_back(*m);
    return got;
  }
  static bool has(const std::vector<Json>& messages, const std::string& type) {
    for (const Json& m : messages)
      if (m.value("t", "") == type) return true;
    return false;
  }
  // One command to the test's Redis; its reply (none when Redis could not be reached).
  std::optional<server::RedisConnection::Reply> redis(const server::RedisConnection::Command& command) {
    server::RedisConnection connection("127.0.0.1", redisPort_, 2000);
    return connection.run(command);
  }
};

TEST_F(RedisFaults, AStallOfFifteenSecondsIsRiddenOutAndWhatWaitedGoesThroughInOrder) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  ASSERT_TRUE(a->waitFor("entered").is_object());
  a->send({{"t", "stream"}, {"values", {0}}});
  int before = b->waitFor("stream")["seq"];

  redis_->signal(SIGSTOP);
  auto stalled = during({a.get(), b.get()}, 1);
  for (int i = 1; i <= 3; ++i) a->send({{"t", "stream"}, {"values", {i}}});
  b->send({{"t", "chatSub"}, {"channels", {"game"}}});
  auto rest = during({a.get(), b.get()}, 14);
  EXPECT_FALSE(has(stalled[1], "stream") || has(rest[1], "stream")) << "nothing goes through a stalled Redis";
  redis_->signal(SIGCONT);

  // Nothing was taken for lost: the ticks sent during the stall arrive in order, and play goes on.
  for (int i = 1; i <= 3; ++i) {
    Json tick = b->waitFor("stream", 10);
    ASSERT_TRUE(tick.is_object()) << "tick " << i;
    EXPECT_EQ(tick["values"][0], i);
    EXPECT_EQ(tick["seq"], before + i);
  }
  a->send({{"t", "stream"}, {"values", {"after"}}});
  EXPECT_EQ(b->waitFor("stream", 5)["values"][0], "after");
  auto later = during({a.get(), b.get()}, 4);
  for (size_t i = 0; i < later.size(); ++i) EXPECT_FALSE(has(later[i], "gone")) << i;
  EXPECT_FALSE(a->ended());
  EXPECT_FALSE(b->ended());
  EXPECT_EQ(node("one").text().find("the shared rooms were lost"), std::string::npos) << node("one").text();
  EXPECT_EQ(node("two").text().find("the shared rooms were lost"), std::string::npos) << node("two").text();
}

TEST_F(RedisFaults, OutOfMemoryRefusesNewRoomsByNameAndMatchesUnderWayEndAlikeOnBothSides) {
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  a->send({{"t", "chatSub"}, {"channels", {"game"}}});
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  ASSERT_TRUE(a->waitFor("entered").is_object());
  EXPECT_EQ(TestClient::httpGet(one, "/health").first, 200);

  // Redis may hold 1 MB and evicts nothing; a script of the test's fills it past that (a script
  // that has written is let finish).
  ASSERT_TRUE(redis({"CONFIG", "SET", "maxmemory-policy", "noeviction"}));
  ASSERT_TRUE(redis({"CONFIG", "SET", "maxmemory", "1mb"}));
  ASSERT_TRUE(
      redis({"EVAL", "redis.call('DEL', KEYS[1]) redis.call('SET', KEYS[1], string.rep('x', 1048576))", "1",
             "{ludo}:filler"}));
  auto refused = redis({"SET", "{ludo}:probe", "x"});
  ASSERT_TRUE(refused && refused->kind == server::RedisConnection::Reply::Kind::Error);

  // A new room is refused with the reason, and the node says it in its log and its health.
  auto c = player(one, "Cid");
  c->send({{"t", "create"}, {"name", "another"}, {"max", 2}});
  Json failed = c->waitFor("createFailed", 5);
  ASSERT_TRUE(failed.is_object());
  EXPECT_EQ(failed["code"], "serverFull");
  EXPECT_NE(failed.value("message", "").find("out of memory"), std::string::npos) << failed.dump();
  auto health = TestClient::httpGet(one, "/health");
  EXPECT_EQ(health.first, 503);
  EXPECT_NE(health.second.find("OOM"), std::string::npos) << health.second;
  EXPECT_FALSE(node("one").waitFor("Redis answers with an error: OOM", 5).empty()) << node("one").text();

  // The match under way goes on, and ends the same way on both sides.
  a->send({{"t", "stream"}, {"values", {"full"}}});
  EXPECT_EQ(b->waitFor("stream", 5)["values"][0], "full");
  b->send({{"t", "chatPub"}, {"channel", "game"}, {"text", "bye"}});
  EXPECT_EQ(a->waitFor("chat", 5)["text"], "bye");
  b->send({{"t", "leave"}});
  EXPECT_TRUE(b->waitFor("left", 5).is_object());
  Json gone = a->waitFor("gone", 5);
  ASSERT_TRUE(gone.is_object());
  EXPECT_EQ(gone["actor"], 2);
  // Nobody was taken for dead meanwhile.
  auto quiet = during({a.get(), b.get(), c.get()}, 4);
  EXPECT_FALSE(a->ended() || b->ended() || c->ended());

  // Once Redis has room again, so do the nodes.
  ASSERT_TRUE(redis({"DEL", "{ludo}:filler"}));
  ASSERT_TRUE(redis({"CONFIG", "SET", "maxmemory", "0"}));
  EXPECT_FALSE(node("one").waitFor("Redis answers normally again", 5).empty()) << node("one").text();
  EXPECT_EQ(TestClient::httpGet(one, "/health").first, 200);
  c->send({{"t", "create"}, {"name", "another"}, {"max", 2}});
  EXPECT_TRUE(c->waitFor("joined", 5).is_object());
}

TEST_F(RedisFaults, KeysLiveWhileANodeRenewsThemAndNoneStaysOnceEveryNodeIsKilled) {
  std::vector<std::string> life{"--redis-key-life", "4"};
  unsigned short one = startNode("one", 0, life), two = startNode("two", 0, life);
  auto a = player(one, "Ann"), b = player(two, "Bob"), c = player(one, "Cid");
  a->send({{"t", "chatSub"}, {"channels", {"game"}}});
  c->send({{"t", "create"}, {"name", "idle"}, {"max", 2}, {"props", {{"Type", "Snake"}}}});
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  a->send({{"t", "stream"}, {"values", {1}}});
  ASSERT_TRUE(b->waitFor("stream").is_object());
  ASSERT_TRUE(c->waitFor("joined").is_object());

  // Longer than the key life, with nothing happening in Cid's room: the nodes keep it all alive.
  during({a.get(), b.get(), c.get()}, 6);
  auto d = player(two, "Dee");
  d->send({{"t", "join"}, {"name", "idle"}});
  Json joined = d->waitFor("joined", 5);
  ASSERT_TRUE(joined.is_object());
  EXPECT_EQ(joined["room"]["props"]["Type"], "Snake");
  EXPECT_EQ(joined["room"]["players"].size(), 2u);
  a->send({{"t", "stream"}, {"values", {2}}});
  EXPECT_EQ(b->waitFor("stream", 5)["values"][0], 2);
  ASSERT_FALSE(keys().empty());

  node("one").stop(SIGKILL);
  node("two").stop(SIGKILL);
  // The key life is 4 s: everything is gone a little after that, with no node left to clear it.
  auto killed = Clock::now();
  while (!keys().empty() && Clock::now() - killed < std::chrono::seconds(8))
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::set<std::string> left = keys();
  EXPECT_TRUE(left.empty()) << left.size() << " keys, the first " << *left.begin();
}

TEST_F(RedisFaults, ARedisThatRestartsWithItsAppendOnlyFileKeepsTheMatchesGoing) {
  // This test's Redis keeps every change in an append-only file, in a folder of its own.
  std::string pattern = (std::filesystem::temp_directory_path() / "ludo-aof-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = folders_.emplace_back(pattern);
  const std::vector<std::string> aof{"--appendonly", "yes", "--appendfsync", "always", "--dir", folder};
  redis_.reset();
  startRedis(aof);
  unsigned short one = startNode("one"), two = startNode("two");
  auto a = player(one, "Ann"), b = player(two, "Bob");
  ASSERT_NO_FATAL_FAILURE(meet(*a, *b));
  a->send({{"t", "stream"}, {"values", {1}}});
  int before = b->waitFor("stream")["seq"];

  redis_->stop(SIGKILL);
  startRedis(aof);
  // The nodes find a Redis they have not worked with, that lacks nothing they have seen.
  a->send({{"t", "stream"}, {"values", {2}}});
  Json after = b->waitFor("stream", 10);
  ASSERT_TRUE(after.is_object()) << node("two").text();
  EXPECT_EQ(after["values"][0], 2);
  EXPECT_GT(after["seq"].get<int>(), before);
  auto later = during({a.get(), b.get()}, 2);
  for (size_t i = 0; i < later.size(); ++i) EXPECT_FALSE(has(later[i], "gone")) << i;
  EXPECT_FALSE(a->ended() || b->ended());
}

}  // namespace
