#pragma once

#include <memory>
#include <string>

#include "platform/ChatService.h"
#include "platform/RoomService.h"
#include "platform/ServiceTypes.h"

namespace eng {

// The two online services of one running game: the room service (one connection that lives as long
// as the world) and a maker of chat clients, with the deployment's settings. The world calls pump
// at the start of every frame; that is where the services' events are delivered.
class OnlineServices {
 public:
  virtual ~OnlineServices() = default;

  // The deployment's settings.
  virtual const ServiceSettings& settings() const = 0;
  // The room service.
  virtual RoomService& rooms() = 0;
  // A new chat client that reports to listener (which must outlive it or be cleared by disconnect).
  virtual std::unique_ptr<ChatService> newChatClient(ChatListener& listener) = 0;
  // Delivers due events and writes the stream at network ticks; realDt is the frame's real time.
  virtual void pump(double realDt) = 0;
  // Where the room service connects, as a player may be shown it; empty when it is no address.
  virtual std::string serverAddress() const { return {}; }
};

}  // namespace eng
