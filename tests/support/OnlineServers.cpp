#include "tests/support/OnlineServers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "net/NetServices.h"
#include "net/InProcessServices.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ServerThread.h"

namespace {

// The whole answer to "GET path" from the HTTP server on the loopback port, or empty.
std::string HttpGet(unsigned short port, const std::string& path) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  timeval limit{10, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    if (send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;)
        answer.append(buffer, static_cast<size_t>(n));
    }
  }
  close(s);
  return answer;
}

}  // namespace

// A redis-server of the test's own on a free loopback port, persistence off.
struct OnlineServers::Redis {
  Redis()
      : port(FreeLoopbackPort()),
        process({"redis-server", "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                 "--appendonly", "no"}) {
    EXPECT_FALSE(process.waitFor("Ready to accept connections", 10).empty()) << process.text();
  }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port); }

  unsigned short port;
  ChildProcess process;
};

// ludo-server on a thread of its own, listening on a free loopback port; a node named node of the
// Redis at redis when that is given.
struct OnlineServers::Server {
  explicit Server(const std::string& redis = "", const std::string& node = "")
      : serving(config(redis, node)) {}
  // The devices' game clock runs many times as fast as the wall clock here, and the server counts
  // its message rate in wall seconds: the rate gets room enough that a whole match is never held
  // back by it (the server's own tests check the limit).
  static constexpr double kMessagesPerSecond = 1e6;

  static server::ServerConfig config(const std::string& redis, const std::string& node) {
    server::ServerConfig c;
    c.redis = redis;
    c.node = node;
    c.limits.messagesPerSecond = c.limits.messageBurst = kMessagesPerSecond;
    return c;
  }
  // The network client's settings for a device of this server. The client's clock is the game's,
  // which runs faster than the wall clock here, so its patience is counted generously.
  net::ClientSettings client() const {
    net::ClientSettings s;
    s.server = "ws://127.0.0.1:" + std::to_string(serving.port());
    s.service = {"ludo-test", "ludo-test", "1", ""};
    s.connectTimeout = 60;
    s.pingAfter = 20;
    s.deadAfter = 120;
    s.messagesPerSecond = s.messageBurst = kMessagesPerSecond;
    return s;
  }

  ServerThread serving;
};

net::InProcessServer::Settings OnlineServers::InProcessSettings() {
  net::InProcessServer::Settings s;
  s.limits.resumeGrace = 0;
  // The game asks again every second after a lost connection; the client's own pause between two
  // attempts stays shorter, so that the game's pace is the one the tests see.
  s.client.retryInterval = 0.5;
  return s;
}

net::InProcessServer::Settings OnlineServers::InProcessSettingsWithGrace() {
  net::InProcessServer::Settings s = InProcessSettings();
  s.limits.resumeGrace = server::ServerLimits().resumeGrace;
  return s;
}

OnlineServers::OnlineServers(Services services, net::InProcessServer::Settings settings) : services_(services) {
  if (services_ == Services::InProcess) inProcess_ = std::make_unique<net::InProcessServer>(settings);
  if (services_ == Services::Network) servers_.push_back(std::make_unique<Server>());
  if (services_ == Services::SharedNodes) {
    redis_ = std::make_unique<Redis>();
    for (const char* node : {"one", "two"}) servers_.push_back(std::make_unique<Server>(redis_->url(), node));
  }
}

OnlineServers::~OnlineServers() {
  servers_.clear();
  redis_.reset();
  inProcess_.reset();
}

std::unique_ptr<eng::OnlineServices> OnlineServers::connectDevice(int d) {
  if (inProcess_) return inProcess_->connectDevice({"ludo-test", "ludo-test", "1", ""});
  return net::NetServices::create(servers_[static_cast<size_t>(d) % servers_.size()]->client());
}

size_t OnlineServers::roomCount() {
  if (inProcess_) return inProcess_->gauges().rooms;
  const std::string page = HttpGet(servers_.front()->serving.port(), "/metrics");
  std::smatch m;
  const bool found = std::regex_search(page, m, std::regex("\nludo_rooms ([0-9]+)"));
  EXPECT_TRUE(found) << "no room count on the metrics page: " << page;
  return found ? std::stoul(m[1]) : 0;
}

bool OnlineServers::runUntil(Harness& h, const std::function<bool()>& done, double maxSeconds) {
  const auto start = std::chrono::steady_clock::now();
  auto wallLeft = [&] {
    return networked() && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
                              OnlineServers::wallBound(maxSeconds);
  };
  for (double t = 0; t <= maxSeconds + 1e-9 || wallLeft(); t += Harness::kFrame) {
    if (done()) return true;
    h.frame();
    if (networked()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

std::string OnlineServers::name(Services services) {
  switch (services) {
    case Services::Network:
      return "Network";
    case Services::SharedNodes:
      return "SharedNodes";
    default:
      return "InProcess";
  }
}
