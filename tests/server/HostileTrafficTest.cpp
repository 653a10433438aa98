#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetworkFixture.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// A raw TCP connection to the server for traffic no well-behaved client would send.
class RawSocket {
 public:
  explicit RawSocket(unsigned short port, const std::string& source = "") : socket_(ioc_) {
    socket_.open(tcp::v4());
    if (!source.empty()) socket_.bind(tcp::endpoint(asio::ip::make_address(source), 0));
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
  }
  // Writes text; false once the server has closed the connection.
  bool write(const std::string& text) {
    boost::system::error_code ec;
    asio::write(socket_, asio::buffer(text), ec);
    return !ec;
  }
  // The status of the HTTP answer (0 when the connection ends first).
  int status() {
    boost::system::error_code ec;
    asio::read_until(socket_, head_, "\r\n\r\n", ec);
    std::string text(asio::buffers_begin(head_.data()), asio::buffers_end(head_.data()));
    if (text.compare(0, 9, "HTTP/1.1 ") != 0) return 0;
    return std::stoi(text.substr(9, 3));
  }
  // Reads until the server closes the connection or seconds pass; true when it closed.
  bool closedWithin(double seconds) {
    socket_.non_blocking(true);
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char scratch[4096];
    while (std::chrono::steady_clock::now() < until) {
      boost::system::error_code ec;
      socket_.read_some(asio::buffer(scratch), ec);
      if (ec && ec != asio::error::would_block) return true;
      if (ec) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  asio::io_context ioc_;
  tcp::socket socket_;
  asio::streambuf head_;
};

std::string upgrade(const std::string& key, const std::string& extra = "") {
  return "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
         key + "\r\n" + extra + "\r\n";
}

const std::string kKey = "dGhlIHNhbXBsZSBub25jZQ==";

// A client frame (masked with a zero key) of opcode with payload; fin ends the message.
std::string frame(int opcode, const std::string& payload, bool fin) {
  std::string f;
  f += static_cast<char>((fin ? 0x80 : 0) | opcode);
  f += static_cast<char>(0x80 | payload.size());  // payloads here are under 126 bytes
  f += std::string(4, '\0');
  return f + payload;
}

}  // namespace

using HostileTrafficTest = NetworkTest;

// Frames that carry nothing still cost: endless empty fragments and pings are cut off at the frame
// budget while the other players play on.
TEST_F(HostileTrafficTest, FloodsOfEmptyFragmentsOrPingsAreCutOff) {
  auto a = player("A");
  auto b = player("B");
  meet(*a, "R", 2, *b);
  struct Case {
    const char* what;
    std::string start;   // sent once
    std::string repeat;  // then again and again
  };
  const Case cases[] = {
      {"empty continuation frames", frame(1, "", false), frame(0, "", false)},
      {"pings", "", frame(9, "", true)},
  };
  double flooded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket raw(server().port());
    ASSERT_TRUE(raw.write(upgrade(kKey)));
    ASSERT_EQ(raw.status(), 101);
    raw.write(frame(1, R"({"t":"hello","v":1,"app":"ludo","appVersion":"1.0"})", true));
    raw.write(c.start);
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += c.repeat;
    int bursts = 0;
    while (bursts < 200 && raw.write(burst)) ++bursts;  // 200,000 frames at most
    EXPECT_TRUE(raw.closedWithin(5)) << "after " << bursts << " bursts";
    EXPECT_EQ(server().metric("ludo_errors_total{kind=\"frameFlood\"}"), ++flooded);
  }
  a->send({{"t", "stream"}, {"values", {"still here"}}});
  EXPECT_EQ(b->waitFor("stream")["values"][0], "still here");
}

TEST_F(HostileTrafficTest, HttpRequestsOverALimitAreAnsweredNotDropped) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::string longTarget = "/" + std::string(3000, 'a');
  const Case cases[] = {
      {"a header over the limit",
       "GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'b') + "\r\n\r\n", 431},
      {"a target over its limit", "GET " + longTarget + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"a target over the whole header's limit",
       "GET /" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"a key that is not 16 bytes", upgrade("abc"), 400},
      {"a key of 16 bytes", upgrade(kKey), 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket raw(server().port());
    ASSERT_TRUE(raw.write(c.request));
    EXPECT_EQ(raw.status(), c.status);
  }
}

TEST_F(HostileTrafficTest, OnlyListedOriginsMayUpgradeWhenOriginsAreListed) {
  limits.allowedOrigins = {"https://ludo.example.org"};
  struct Case {
    std::string origin;
    int status;
  };
  const Case cases[] = {
      {"Origin: https://evil.example.com\r\n", 403},
      {"Origin: https://ludo.example.org\r\n", 101},
      {"", 101},  // a client that is no browser sends none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    RawSocket raw(server().port());
    ASSERT_TRUE(raw.write(upgrade(kKey, c.origin)));
    EXPECT_EQ(raw.status(), c.status);
  }
}

TEST_F(HostileTrafficTest, HttpIsRateLimitedPerAddress) {
  limits.countLoopback = true;
  limits.httpPerSecond = 1;
  limits.httpBurst = 3;
  server();
  std::vector<int> statuses;
  for (int i = 0; i < 4; ++i) statuses.push_back(TestClient::httpGet(server().port(), "/health").first);
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429}));
  RawSocket other(server().port(), "127.0.0.2");
  other.write("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(other.status(), 200) << "another address is served meanwhile";
}

TEST_F(HostileTrafficTest, SocketsPerAddressAreBounded) {
  limits.countLoopback = true;
  limits.maxConnectionsPerAddress = 2;
  auto a = connect(0, "127.0.0.2");
  auto b = connect(0, "127.0.0.2");
  RawSocket third(server().port(), "127.0.0.2");
  EXPECT_EQ(third.status(), 503);
  auto elsewhere = connect(0, "127.0.0.3");
  EXPECT_TRUE(elsewhere->hello().is_object());
}

// The probe's lockout over the wire: one address says hello and drops from many sockets again and
// again, while a genuine player from another address must get in.
TEST_F(HostileTrafficTest, HelloAndDropFromOneAddressLocksNobodyOut) {
  limits.countLoopback = true;
  int welcomed = 0;
  for (int round = 0; round < 10; ++round) {
    std::vector<std::unique_ptr<TestClient>> sockets;
    for (int i = 0; i < 20; ++i) {
      try {
        sockets.push_back(connect(0, "127.0.0.2"));
      } catch (const std::exception&) {
        continue;  // turned away at the socket: fine
      }
      sockets.back()->send({{"t", "hello"}, {"v", 1}, {"app", "ludo"}, {"appVersion", "1.0"}});
    }
    for (auto& s : sockets) {
      if (s->waitFor("welcome", 0.5).is_object()) ++welcomed;
      s->vanish();
    }
  }
  EXPECT_LE(welcomed, static_cast<int>(limits.helloBurst + limits.hellosPerSecond * 10));
  EXPECT_LE(server().metric("ludo_players"), limits.maxWaitingPerAddress);
  auto genuine = connect(0, "127.0.0.3");
  EXPECT_TRUE(genuine->hello().is_object()) << "a genuine player gets in";
}
