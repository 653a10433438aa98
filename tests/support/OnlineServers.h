#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "net/InProcessServer.h"
#include "platform/OnlineServices.h"
#include "tests/support/Harness.h"

// What the devices of an online test play through: ludo-server's room rules in this process (the
// game's network client over the in-process transport), one ludo-server on a free loopback port
// reached over the network, or two ludo-server nodes sharing their rooms through a redis-server of
// the test's own (device d on node d % 2, so that two players of a room sit on different nodes).
// Everything started here is stopped when this goes.
class OnlineServers {
 public:
  // The three kinds, as online suites are parameterised by them.
  enum class Services { InProcess, Network, SharedNodes };

  // The in-process server's settings for the game's tests: no resume grace, so that a cut connection
  // is lost at once, as the tests of a lost connection want (tests/net hold the resume), and a client
  // that tries again sooner than the game asks.
  static net::InProcessServer::Settings InProcessSettings();
  // The same with the resume grace of a real server, for the tests of a game that restarts and
  // rejoins the match it left.
  static net::InProcessServer::Settings InProcessSettingsWithGrace();
  // Starts the servers of services; the in-process server is made from settings.
  explicit OnlineServers(Services services, net::InProcessServer::Settings settings = InProcessSettings());
  OnlineServers(const OnlineServers&) = delete;
  OnlineServers& operator=(const OnlineServers&) = delete;
  ~OnlineServers();

  // What the devices play through.
  Services services() const { return services_; }
  // True over a real network (a server, or nodes sharing one Redis).
  bool networked() const { return services_ != Services::InProcess; }
  // The wall time a wait of maxSeconds of game time may take over a network: a busy machine answers
  // far slower than the game clock runs, and a wait that is met ends at once, so only a failing test
  // waits this long.
  static double wallBound(double maxSeconds) { return std::max(3 * maxSeconds, maxSeconds + 20); }
  // The in-process server (in-process devices only).
  net::InProcessServer& inProcess() { return *inProcess_; }
  // The services of device d: the game's network client on the in-process server (devices must be
  // connected in order, so that device d is the server's device d), or on its node.
  std::unique_ptr<eng::OnlineServices> connectDevice(int d);
  // The rooms on the service just now, as the in-process rules or the first server's metrics page count them
  // (for shared nodes: the rooms with a player on the node of device 0).
  size_t roomCount();

  // Runs frames of h until done() holds or maxSeconds of game time have passed (over a network, and
  // as much wall time too, each frame leaving the messages a moment to travel); true if it held.
  bool runUntil(Harness& h, const std::function<bool()>& done, double maxSeconds);

  // The name a parameterised test gets for services.
  static std::string name(Services services);
  // Every kind, for INSTANTIATE_TEST_SUITE_P.
  static std::vector<Services> all() {
    return {Services::InProcess, Services::Network, Services::SharedNodes};
  }

 private:
  struct Server;
  struct Redis;
  Services services_;
  std::unique_ptr<net::InProcessServer> inProcess_;
  std::unique_ptr<Redis> redis_;
  std::vector<std::unique_ptr<Server>> servers_;
};

// Test output names the services rather than printing their bytes.
inline void PrintTo(OnlineServers::Services services, std::ostream* out) {
  *out << OnlineServers::name(services);
}
