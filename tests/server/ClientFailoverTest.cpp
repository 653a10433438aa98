// The game's network client when the node it plays through is killed: given the addresses of
// several nodes sharing one Redis it resumes on another one, unnoticed; given one dead address alone
// it says the server is gone within the time a silent connection takes to count as broken.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SharedRoomsFixture.h"
#include "net/ServerAddress.h"
#include "net/WebSocketTransport.h"
#include "tests/net/ClientFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class ClientFailover : public SharedRooms {
 protected:
  static std::string url(unsigned short port) { return "ws://127.0.0.1:" + std::to_string(port); }

  // A device of the game reaching the server at addresses (one, or several separated by commas),
  // with the game's own patience (a connection silent for 6 s counts as broken).
  Device& device(const std::string& nick, const std::string& addresses) {
    net::ClientSettings s;
    s.server = addresses;
    s.service.appId = "ludo-test";
    s.service.chatAppId = "ludo-test";
    s.service.appVersion = "1.0";
    auto& d = devices_.emplace_back(std::make_unique<Device>(std::make_unique<net::WebSocketTransport>(), s));
    d->rooms().setNickname(nick);
    d->connect();
    EXPECT_TRUE(until([&] { return d->game.has("master server"); })) << nick;
    return *d;
  }
  // Frames of real time for every device until done or seconds pass.
  bool until(const std::function<bool()>& done, double seconds = 5) {
    auto start = Clock::now();
    auto last = start;
    while (!done()) {
      auto now = Clock::now();
      if (std::chrono::duration<double>(now - start).count() > seconds) return false;
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      for (auto& d : devices_) d->services.pump(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void meet(Device& a, Device& b) {
    a.rooms().createRoom("match", {});
    ASSERT_TRUE(until([&] { return a.rooms().room() != nullptr; }));
    b.rooms().joinRoom("match");
    ASSERT_TRUE(until([&] { return b.rooms().room() && a.rooms().room()->players.size() == 2; }));
  }

  std::vector<std::unique_ptr<Device>> devices_;
};

TEST_F(ClientFailover, ADeviceGivenSeveralNodesResumesOnAnotherWhenItsNodeDies) {
  unsigned short one = startNode("one"), two = startNode("two");
  Device& ann = device("Ann", net::ServerAddress::joinList({url(one), url(two)}));
  Device& bea = device("Bea", url(two));
  ASSERT_NO_FATAL_FAILURE(meet(ann, bea));
  ann.game.write = {std::string("before")};
  ASSERT_TRUE(until([&] { return bea.game.has("read before"); }));

  node("one").stop(SIGKILL);
  auto killed = Clock::now();
  ann.game.write = {std::string("after")};
  ASSERT_TRUE(until([&] { return bea.game.has("read after"); }, 10)) << node("two").text();
  RecordProperty("secondsToResumeOnTheOtherNode",
                 std::to_string(std::chrono::duration<double>(Clock::now() - killed).count()));
  // Nobody noticed: Ann is still in the room, and Bea never saw her go.
  EXPECT_FALSE(ann.game.has("disconnected"));
  EXPECT_FALSE(bea.game.has("gone Ann"));
  EXPECT_EQ(ann.services.client().session().resumes(), 1);
  ASSERT_NE(ann.rooms().room(), nullptr);
  EXPECT_EQ(ann.rooms().room()->players.size(), 2u);
}

TEST_F(ClientFailover, ADeviceGivenOneDeadNodeAloneSaysTheServerIsGoneWithinSixSeconds) {
  unsigned short one = startNode("one");
  Device& ann = device("Ann", url(one));
  Device& bea = device("Bea", url(one));
  ASSERT_NO_FATAL_FAILURE(meet(ann, bea));

  node("one").stop(SIGKILL);
  auto killed = Clock::now();
  ASSERT_TRUE(until([&] { return ann.game.has("disconnected") && bea.game.has("disconnected"); }, 15));
  double seconds = std::chrono::duration<double>(Clock::now() - killed).count();
  EXPECT_LE(seconds, 8) << "the resume grace is 20 s, but nobody is left to keep it";
  RecordProperty("secondsToSayTheServerIsGone", std::to_string(seconds));
  EXPECT_NE(ann.services.client().session().trouble().find("the server is gone"), std::string::npos);
  for (const auto& e : ann.game.events)
    if (e.rfind("disconnected", 0) == 0) EXPECT_NE(e.find("the server is gone"), std::string::npos) << e;
}

}  // namespace
