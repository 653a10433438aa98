#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "RunningServer.h"
#include "TestClient.h"

// Tests of the real server over loopback: a server started with the test's limits, and players
// that connect, say hello and meet in rooms.
class NetworkTest : public ::testing::Test {
 protected:
  using Json = TestClient::Json;

  // The server, started at first use with limits.
  RunningServer& server() {
    if (!server_) server_ = std::make_unique<RunningServer>(limits);
    return *server_;
  }
  // A connection that has not said hello, from source (a loopback address; empty: the usual).
  std::unique_ptr<TestClient> connect(int receiveBuffer = 0, const std::string& source = "") {
    return std::make_unique<TestClient>(server().port(), receiveBuffer, source);
  }
  // A connection that has said hello and set its nickname.
  std::unique_ptr<TestClient> player(const std::string& nick, int receiveBuffer = 0) {
    auto c = connect(receiveBuffer);
    Json welcome = c->hello();
    EXPECT_TRUE(welcome.is_object()) << "no welcome";
    tokens[c.get()] = welcome.value("token", "");
    c->send({{"t", "nick"}, {"name", nick}});
    return c;
  }
  // a creates room name (player limit max) and each of others joins it; returns a's joined.
  template <class... Others>
  Json meet(TestClient& a, const std::string& name, int max, Others&... others) {
    a.send({{"t", "create"}, {"name", name}, {"max", max}});
    Json joined = a.waitFor("joined");
    EXPECT_TRUE(joined.is_object()) << "the creator did not join " << name;
    (
        [&](TestClient& other) {
          other.send({{"t", "join"}, {"name", name}});
          EXPECT_TRUE(other.waitFor("joined").is_object()) << "a player did not join " << name;
          EXPECT_TRUE(a.waitFor("entered").is_object());
        }(others),
        ...);
    return joined;
  }

  server::ServerLimits limits;
  std::map<const TestClient*, std::string> tokens;

 private:
  std::unique_ptr<RunningServer> server_;
};
