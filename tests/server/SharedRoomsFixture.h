#pragma once

// Several ludo-server nodes sharing their rooms through one Redis, each a process of its own, with a
// redis-server of the test's own on a free loopback port and persistence off.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestClient.h"
#include "server/RedisConnection.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"

// The nodes, their Redis and the players of one test; every process is stopped at its end.
class SharedRooms : public ::testing::Test {
 protected:
  using Json = TestClient::Json;

  void SetUp() override {
    redisPort_ = FreeLoopbackPort();
    startRedis();
  }

  // Starts the test's Redis on its port with the further options extra.
  void startRedis(std::vector<std::string> extra = {}) { redis_ = startRedisOn(redisPort_, extra); }
  // A redis-server on port of loopback, persistence off, with the further options extra.
  static std::unique_ptr<ChildProcess> startRedisOn(int port, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1",
                                  "--save",       "",       "--appendonly",       "no"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto redis = std::make_unique<ChildProcess>(args);
    EXPECT_FALSE(redis->waitFor("Ready to accept connections", 10).empty()) << redis->text();
    return redis;
  }

  // Starts node name on a free port, reaching Redis at redisPort (0: the test's Redis) with the
  // further options extra; returns its port.
  unsigned short startNode(const std::string& name, int redisPort = 0, std::vector<std::string> extra = {}) {
    return startNodeAt(name, "redis://127.0.0.1:" + std::to_string(redisPort ? redisPort : redisPort_),
                       std::move(extra));
  }
  // Starts node name on a free port, reaching Redis through url with the further options extra;
  // returns its port.
  unsigned short startNodeAt(const std::string& name, const std::string& url,
                             std::vector<std::string> extra = {}) {
    std::vector<std::string> args{LUDO_SERVER_PROGRAM, "--port", "0",      "--log-level", "info",
                                  "--redis",           url,      "--node", name};
    args.insert(args.end(), extra.begin(), extra.end());
    auto node = std::make_unique<ChildProcess>(args);
    std::string port = node->waitFor("listening on 127\\.0\\.0\\.1 port ([0-9]+)", 10);
    EXPECT_FALSE(port.empty()) << node->text();
    nodes_[name] = std::move(node);
    return static_cast<unsigned short>(std::stoi(port));
  }
  ChildProcess& node(const std::string& name) { return *nodes_.at(name); }

  // A player on port who has said hello and set his nickname.
  std::unique_ptr<TestClient> player(unsigned short port, const std::string& nick) {
    auto c = std::make_unique<TestClient>(port);
    Json welcome = c->hello();
    EXPECT_TRUE(welcome.is_object());
    tokens_[c.get()] = welcome.value("token", "");
    c->send({{"t", "nick"}, {"name", nick}});
    return c;
  }
  const std::string& token(const TestClient& c) { return tokens_.at(&c); }
  // maker makes the two-seat room "match" and joiner joins it by name, each seeing himself joined.
  void meet(TestClient& maker, TestClient& joiner, double timeout = 2) {
    maker.send({{"t", "create"}, {"name", "match"}, {"max", 2}});
    ASSERT_TRUE(maker.waitFor("joined", timeout).is_object());
    joiner.send({{"t", "join"}, {"name", "match"}});
    ASSERT_TRUE(joiner.waitFor("joined", timeout).is_object());
  }

  // The keys in the Redis on port (0: the test's).
  std::set<std::string> keys(int port = 0) {
    server::RedisConnection redis("127.0.0.1", port ? port : redisPort_, 1000);
    auto reply = redis.run(server::RedisConnection::Command{"KEYS", "*"});
    std::set<std::string> out;
    if (reply)
      for (const auto& item : reply->items) out.insert(item.text);
    return out;
  }

  int redisPort_ = 0;
  std::unique_ptr<ChildProcess> redis_;
  std::map<std::string, std::unique_ptr<ChildProcess>> nodes_;
  std::map<const TestClient*, std::string> tokens_;

  // Every node still running shuts down cleanly: exit status 0 and, in a sanitizer build, no report.
  void TearDown() override {
    for (auto& [name, node] : nodes_) {
      if (!node->pid()) continue;
      node->signal(SIGTERM);
      EXPECT_EQ(node->exitStatus(), 0) << name << ":\n" << node->text();
      EXPECT_EQ(node->text().find("Sanitizer"), std::string::npos) << name << ":\n" << node->text();
      EXPECT_EQ(node->text().find("runtime error"), std::string::npos) << name << ":\n" << node->text();
    }
    nodes_.clear();
    redis_.reset();
  }
};
