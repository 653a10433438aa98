#pragma once

#include <functional>
#include <memory>
#include <string>

#include "net/ClientSettings.h"
#include "net/NetRoomService.h"
#include "net/Transport.h"
#include "platform/OnlineServices.h"

namespace net {

// The two online services of a game that plays through ludo-server: one connection, polled in
// the world's frame, carries the room service and every chat client. Made by the front-end with
// the server's address and the deployment's settings, and handed to the world.
class NetServices : public eng::OnlineServices {
 public:
  // Services reaching the server of settings over WebSocket (the browser's own in the browser build).
  static std::unique_ptr<NetServices> create(const ClientSettings& settings);
  // Services reaching the server of settings through transport.
  NetServices(std::unique_ptr<Transport> transport, const ClientSettings& settings);
  NetServices(const NetServices&) = delete;
  NetServices& operator=(const NetServices&) = delete;
  ~NetServices() override;

  const eng::ServiceSettings& settings() const override { return settings_.service; }
  eng::RoomService& rooms() override { return *rooms_; }
  std::unique_ptr<eng::ChatService> newChatClient(eng::ChatListener& listener) override;
  void pump(double realDt) override;
  std::string serverAddress() const override { return settings_.server; }

  // The room service with what only this implementation has (the session, a cut, the log).
  NetRoomService& client() { return *rooms_; }
  // Cuts the connection as a network fault would; it resumes by itself within the grace.
  void cutConnection() { rooms_->cut(); }
  // Sends the client's notes to log (for example the world's debug log).
  void setLog(std::function<void(const std::string&)> log) { rooms_->setLog(std::move(log)); }

 private:
  ClientSettings settings_;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<NetRoomService> rooms_;
};

}  // namespace net
