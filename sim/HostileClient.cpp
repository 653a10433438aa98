#include "sim/HostileClient.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "net/Link.h"
#include "net/LinkListener.h"
#include "net/ServerAddress.h"
#include "net/WebSocketTransport.h"

namespace {
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

const std::string kHello = R"({"t":"hello","v":1,"app":"ludo-sim-hostile","appVersion":"1"})";

// What one hostile connection hears.
struct Ears : net::LinkListener {
  bool open = false, closed = false;
  int code = 0;
  long errors = 0;
  std::vector<Json> heard;
  void onOpen() override { open = true; }
  void onText(std::string text) override {
    if (text.find("\"error\"") != std::string::npos) ++errors;
    Json msg = Json::parse(text, nullptr, false);
    if (msg.is_object()) heard.push_back(std::move(msg));
  }
  void onHeartbeat() override {}
  void onClosed(int c, const std::string&) override {
    closed = true;
    code = c;
  }
  // The last message of type heard, or null.
  Json last(const std::string& type) const {
    for (auto it = heard.rbegin(); it != heard.rend(); ++it)
      if ((*it)["t"] == type) return *it;
    return Json();
  }
};

// A client frame (masked with a zero key) of opcode with an empty payload.
std::string emptyFrame(int opcode, bool fin) {
  std::string f;
  f += static_cast<char>((fin ? 0x80 : 0) | opcode);
  f += static_cast<char>(0x80);
  f += std::string(4, '\0');
  return f;
}

// A client text frame (masked with a zero key) of text, under 64 KiB.
std::string textFrame(const std::string& text) {
  std::string f;
  f += static_cast<char>(0x81);
  if (text.size() < 126) {
    f += static_cast<char>(0x80 | text.size());
  } else {
    f += static_cast<char>(0x80 | 126);
    f += static_cast<char>(text.size() >> 8);
    f += static_cast<char>(text.size() & 0xff);
  }
  return f + std::string(4, '\0') + text;
}

bool sendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads what the server sends for up to seconds, until it holds one of the texts; what was read.
std::string readFor(int fd, double seconds, std::initializer_list<const char*> untilOneOf) {
  std::string got;
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  char scratch[16384];
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    ssize_t n = recv(fd, scratch, sizeof scratch, 0);
    if (n <= 0) break;
    got.append(scratch, static_cast<size_t>(n));
    for (const char* text : untilOneOf)
      if (got.find(text) != std::string::npos) return got;
  }
  return got;
}

// A raw TCP connection upgraded to a WebSocket at address, with extra header lines; -1 when refused.
int rawUpgrade(const net::ServerAddress& address, const std::string& extra) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.host().c_str(), address.port().c_str(), &hints, &found) != 0 || !found) return -1;
  int fd = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
  bool connected = fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) == 0;
  freeaddrinfo(found);
  const std::string upgrade = "GET / HTTP/1.1\r\nHost: " + address.hostHeader() +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
                              extra + "\r\n";
  if (connected && sendAll(fd, upgrade) && readFor(fd, 2, {"\r\n\r\n"}).find(" 101 ") != std::string::npos)
    return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Drops fd at once, with no goodbye and no close frame (a reset), as a vanished phone does.
void vanish(int fd) {
  linger off{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
  close(fd);
}
}  // namespace

HostileClient::HostileClient(std::string address) : address_(std::move(address)) {
  // Started in the body, once all members are built: connections_, errors_ and closes_ are
  // declared after thread_, and Work uses them.
  thread_ = std::thread([this] { Work(); });
}

HostileClient::~HostileClient() {
  Stop();
}

std::string HostileClient::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  std::string line = "hostile client: " + std::to_string(connections_) + " connections, " +
                     std::to_string(errors_) + " error answers, closed by the server:";
  for (const auto& [code, count] : closes_)
    line += " " + std::to_string(count) + " with " + std::to_string(code);
  line += "; lockout: " + std::to_string(lockoutWelcomed_) + " of " + std::to_string(lockoutHellos_) +
          " hellos welcomed";
  line += "; master seized " + std::to_string(seizures_) + " times, the seizer's stream relayed " +
          std::to_string(seizuresRelayed_) + " times (the devices refuse it)";
  line += "; chat spoofs " + std::to_string(spoofs_) + ", told apart by the sender's actor " +
          std::to_string(spoofsWithActor_);
  line += "; frame floods " + std::to_string(floods_) + ", cut off " + std::to_string(floodsCut_);
  return line;
}

void HostileClient::Work() {
  // Of several nodes' addresses, the first.
  auto addresses = net::ServerAddress::parseList(address_);
  if (addresses.empty()) return;
  const net::ServerAddress* address = &addresses.front();
  net::WebSocketTransport transport;
  for (int round = 0; !stop_.load(); ++round) {
    switch (round % 8) {
      case 4:
        Lockout(round);
        continue;
      case 5:
        Pair(round, false);
        continue;
      case 6:
        Pair(round, true);
        continue;
      case 7:
        FrameFlood(round % 16 == 15);
        continue;
      default:
        break;
    }
    Ears ears;
    std::unique_ptr<net::Link> link = transport.open(*address, ears);
    ++connections_;
    auto pollFor = [&](double seconds) {
      auto until = Clock::now() + std::chrono::duration<double>(seconds);
      while (!ears.closed && !stop_.load() && Clock::now() < until) {
        transport.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    pollFor(2);
    while (!ears.open && !ears.closed && !stop_.load()) pollFor(0.1);
    if (ears.open && !ears.closed) {
      switch (round % 8) {
        case 0:  // not JSON, before and after the handshake
          link->send("{not json");
          link->send(kHello);
          for (int i = 0; i < 20; ++i) link->send(i % 2 ? "[1,2,3" : "\x01\x02garbage");
          break;
        case 1:  // messages of no known type, and known ones with fields of the wrong kind
          link->send(kHello);
          for (int i = 0; i < 20; ++i)
            link->send(i % 2 ? R"({"t":"nosuchthing","x":1})" : R"({"t":"create","name":5,"max":"two"})");
          break;
        case 2:  // a frame far beyond the limit
          link->send(kHello);
          link->send(R"({"t":"nick","name":")" + std::string(200000, 'x') + "\"}");
          break;
        default:  // a flood
          link->send(kHello);
          for (int i = 0; i < 2000; ++i)
            link->send(R"({"t":"nick","name":"flood)" + std::to_string(i) + "\"}");
          break;
      }
      pollFor(3);
    }
    errors_ += ears.errors;
    if (ears.closed) ++closes_[ears.code];
    link.reset();
    transport.poll();
  }
}

void HostileClient::Lockout(int round) {
  // As if from one far address behind a proxy the server trusts (tools/load-run.sh has it trust
  // this header); a server that trusts none sees only loopback.
  auto address = net::ServerAddress::parse(address_);
  const std::string from = "X-Client-Address: 203.0.113." + std::to_string(66 + round % 2) + "\r\n";
  for (int i = 0; i < 40 && !stop_.load(); ++i) {  // the probe's 40 sockets, one hello each
    int fd = rawUpgrade(*address, from);
    ++connections_;
    if (fd < 0) continue;
    ++lockoutHellos_;
    std::string answer;
    if (sendAll(fd, textFrame(kHello))) answer = readFor(fd, 1, {"\"welcome\"", "\"error\""});
    if (answer.find("\"welcome\"") != std::string::npos) ++lockoutWelcomed_;
    if (answer.find("\"error\"") != std::string::npos) ++errors_;
    vanish(fd);
  }
}

void HostileClient::Pair(int round, bool spoof) {
  auto address = net::ServerAddress::parse(address_);
  net::WebSocketTransport transport;
  Ears victim, hostile;
  auto v = transport.open(*address, victim);
  auto h = transport.open(*address, hostile);
  connections_ += 2;
  auto pollUntil = [&](auto done, double seconds) {
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && !stop_.load() && Clock::now() < until) {
      transport.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };
  const std::string room = "hostile-" + std::to_string(round);
  if (pollUntil([&] { return victim.open && hostile.open; }, 2)) {
    v->send(kHello);
    h->send(kHello);
    v->send(Json{{"t", "nick"}, {"name", "Victim"}}.dump());
    v->send(Json{{"t", "props"}, {"props", {{"col", "Red"}}}}.dump());
    v->send(Json{{"t", "create"}, {"name", room}}.dump());
    v->send(Json{{"t", "chatSub"}, {"channels", {"Quorvane"}}}.dump());
    pollUntil([&] { return victim.last("joined").is_object(); }, 2);
    h->send(Json{{"t", "join"}, {"name", room}}.dump());
    if (pollUntil([&] { return hostile.last("joined").is_object(); }, 2)) {
      const int own = hostile.last("joined")["actor"];
      if (!spoof) {
        // The joiner makes himself master and streams a turn record of his own.
        ++seizures_;
        h->send(Json{{"t", "master"}, {"actor", own}}.dump());
        h->send(Json{{"t", "stream"}, {"values", {"t,6,f,n,seized," + std::to_string(round)}}}.dump());
        if (pollUntil([&] { return victim.last("stream").is_object(); }, 2)) ++seizuresRelayed_;
      } else {
        // The joiner takes the victim's name and colour and resigns in his name.
        ++spoofs_;
        h->send(Json{{"t", "nick"}, {"name", "Victim"}}.dump());
        h->send(Json{{"t", "props"}, {"props", {{"col", "Red"}}}}.dump());
        h->send(Json{{"t", "chatPub"}, {"channel", "Quorvane"}, {"text", "I resign~RedPanel"}}.dump());
        if (pollUntil([&] { return victim.last("chat").is_object(); }, 2) &&
            victim.last("chat").value("actor", 0) == own)
          ++spoofsWithActor_;
      }
    }
    v->send(R"({"t":"bye"})");
    h->send(R"({"t":"bye"})");
    pollUntil([&] { return victim.closed && hostile.closed; }, 1);
  }
  errors_ += victim.errors + hostile.errors;
}

void HostileClient::FrameFlood(bool pings) {
  auto address = net::ServerAddress::parse(address_);
  int fd = rawUpgrade(*address, "");
  ++connections_;
  if (fd < 0) return;
  ++floods_;
  std::string burst = pings ? "" : emptyFrame(1, false);
  for (int i = 0; i < 1000; ++i) burst += pings ? emptyFrame(9, true) : emptyFrame(0, false);
  bool cut = !sendAll(fd, textFrame(kHello));
  // At most 2,000,000 frames or 3 s; the server should cut the connection long before.
  auto until = Clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < 2000 && !cut && Clock::now() < until && !stop_.load(); ++i) {
    if (!sendAll(fd, burst)) cut = true;
    // Read what comes back (the welcome, pongs), so that only the server can stop the flood.
    char scratch[65536];
    pollfd p{fd, POLLIN, 0};
    while (!cut && poll(&p, 1, 0) > 0)
      if (recv(fd, scratch, sizeof scratch, 0) <= 0) cut = true;
  }
  if (cut) ++floodsCut_;
  close(fd);
}
