#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/Transport.h"
#include "platform/SeededRandom.h"
#include "server/RoomManager.h"

// ludo-server's room rules behind a transport that keeps its connections in memory: what a client
// sends reaches the rules at the next poll, what the rules send reaches the client at the poll
// after. The test moves the server's clock and breaks the network at will: a cut loses whatever
// is still on its way, a silent connection carries nothing, a down server refuses connections.
class MemoryServer : public net::Transport {
 public:
  MemoryServer() : rules_(limits(), random_, metrics_, log_) {}

  // The grace the rules give a dropped player.
  static constexpr double kGrace = 4;

  std::unique_ptr<net::Link> open(const net::ServerAddress&, net::LinkListener& listener) override {
    auto line = std::make_shared<Line>();
    line->listener = &listener;
    lines_.push_back(line);
    ++opened;
    return std::make_unique<ClientEnd>(line);
  }

  void poll() override {
    if (frozen) return;
    auto lines = lines_;
    for (auto& line : lines) step(*line);
    std::erase_if(lines_, [](const auto& l) { return l->over; });
  }

  // Lets the server's clock run dt seconds (players past the grace leave).
  void advance(double dt) {
    now_ += dt;
    rules_.tick(now_);
  }

  // Breaks every open connection: what is on its way is lost, the server sees a drop and the
  // client a broken connection.
  void cutAll() {
    auto lines = lines_;
    for (auto& line : lines) cut(*line, true);
  }
  // Breaks every open connection on the server's side only: the client hears nothing more.
  void silenceAll() {
    for (auto& line : lines_) line->silent = true;
  }

  bool down = false;                  // new connections are refused
  bool frozen = false;                // nothing moves: what is sent stays on its way
  int opened = 0;                     // connections asked for
  std::vector<std::string> received;  // every message that reached the server

  // How many messages of type reached the server.
  int receivedOfType(const std::string& type) const {
    int n = 0;
    for (const auto& text : received)
      if (text.find("\"t\":\"" + type + "\"") != std::string::npos) ++n;
    return n;
  }
  server::RoomManager& rules() { return rules_; }
  std::string log() const { return logText_.str(); }

 private:
  // One connection: the two directions of messages and how it stands.
  struct Line : server::Peer {
    void deliver(const std::shared_ptr<const std::string>& text, bool) override { toClient.push_back(*text); }
    void close(int code, const std::string& reason) override {
      closeCode = code;
      closeReason = reason;
      serverClosed = true;
    }
    net::LinkListener* listener = nullptr;
    uint64_t id = 0;
    bool opened = false, over = false, silent = false, serverClosed = false, clientGone = false;
    bool clientClosing = false, pinged = false;
    int closeCode = 0;
    std::string closeReason;
    std::vector<std::string> toServer, toClient;
  };

  // The client's end of a line.
  struct ClientEnd : net::Link {
    explicit ClientEnd(std::shared_ptr<Line> line) : line(std::move(line)) {}
    ~ClientEnd() override {
      line->clientGone = true;
      line->listener = nullptr;
    }
    void send(std::string text) override {
      if (!line->clientClosing) line->toServer.push_back(std::move(text));
    }
    void ping() override { line->pinged = true; }
    void close(int) override { line->clientClosing = true; }
    std::shared_ptr<Line> line;
  };

  static server::ServerLimits limits() {
    server::ServerLimits l;
    l.resumeGrace = kGrace;
    return l;
  }

  void step(Line& line) {
    if (line.over) return;
    if (!line.opened) {
      if (line.clientGone) {
        line.over = true;
        return;
      }
      if (down) {
        line.over = true;
        line.listener->onClosed(0, "connection refused");
        return;
      }
      line.opened = true;
      line.id = rules_.open(line, now_);
      if (line.listener) line.listener->onOpen();
      return;
    }
    if (line.silent) {
      if (line.clientGone) cut(line, false);
      return;
    }
    auto toServer = std::move(line.toServer);
    line.toServer.clear();
    for (const auto& text : toServer) {
      if (line.serverClosed) continue;
      received.push_back(text);
      rules_.receive(line.id, text, now_);
    }
    if (line.clientGone) {
      // The client let go of its end: a goodbye has been said already, anything else is a drop.
      if (!line.serverClosed) rules_.end(line.id, server::RoomManager::Ending::Dropped, now_);
      line.over = true;
      return;
    }
    auto toClient = std::move(line.toClient);
    line.toClient.clear();
    for (const auto& text : toClient)
      if (line.listener) line.listener->onText(text);
    if (line.pinged && line.listener) {
      line.pinged = false;
      line.listener->onHeartbeat();
    }
    if (line.serverClosed && line.listener) {
      line.over = true;
      line.listener->onClosed(line.closeCode, line.closeReason);
    }
  }

  void cut(Line& line, bool tellClient) {
    if (line.over) return;
    line.over = true;
    if (line.opened && !line.serverClosed) rules_.end(line.id, server::RoomManager::Ending::Dropped, now_);
    if (tellClient && line.listener) line.listener->onClosed(0, "the connection was cut");
  }

  eng::SeededRandom random_{7};
  server::Metrics metrics_;
  std::ostringstream logText_;
  server::Logger log_{logText_, server::Logger::Level::Debug};
  server::RoomManager rules_;
  double now_ = 0;
  std::vector<std::shared_ptr<Line>> lines_;
};
