#include "sim/HostileClient.h"

#include <chrono>
#include <memory>

#include "net/Link.h"
#include "net/LinkListener.h"
#include "net/ServerAddress.h"
#include "net/WebSocketTransport.h"

namespace {
using Clock = std::chrono::steady_clock;

// What one hostile connection hears.
struct Ears : net::LinkListener {
  bool open = false, closed = false;
  int code = 0;
  long errors = 0;
  void onOpen() override { open = true; }
  void onText(std::string text) override {
    if (text.find("\"error\"") != std::string::npos) ++errors;
  }
  void onHeartbeat() override {}
  void onClosed(int c, const std::string&) override {
    closed = true;
    code = c;
  }
};
}  // namespace

HostileClient::HostileClient(std::string address) : address_(std::move(address)) {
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
  return line;
}

void HostileClient::Work() {
  // Of several nodes' addresses, the first.
  auto addresses = net::ServerAddress::parseList(address_);
  if (addresses.empty()) return;
  const net::ServerAddress* address = &addresses.front();
  net::WebSocketTransport transport;
  const std::string hello = R"({"t":"hello","v":1,"app":"ludo-sim-hostile","appVersion":"1"})";
  for (int round = 0; !stop_.load(); ++round) {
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
      switch (round % 4) {
        case 0:  // not JSON, before and after the handshake
          link->send("{not json");
          link->send(hello);
          for (int i = 0; i < 20; ++i) link->send(i % 2 ? "[1,2,3" : "\x01\x02garbage");
          break;
        case 1:  // messages of no known type, and known ones with fields of the wrong kind
          link->send(hello);
          for (int i = 0; i < 20; ++i)
            link->send(i % 2 ? R"({"t":"nosuchthing","x":1})" : R"({"t":"create","name":5,"max":"two"})");
          break;
        case 2:  // a frame far beyond the limit
          link->send(hello);
          link->send(R"({"t":"nick","name":")" + std::string(200000, 'x') + "\"}");
          break;
        default:  // a flood
          link->send(hello);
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
