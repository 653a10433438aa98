#pragma once

#include <cstddef>
#include <string>

#include "net/ServerAddress.h"
#include "platform/ServiceTypes.h"

namespace net {

// What the front-end tells the game's network client: the server's address, the deployment's
// service settings, how patiently it connects and watches the connection (seconds), and how fast
// the server lets it send.
struct ClientSettings {
  // The server's address, or the addresses of several nodes of it separated by commas: the session
  // starts at the first and, when a connection cannot be made or breaks, goes on to the next.
  std::string server = ServerAddress::kLocal;
  eng::ServiceSettings service;
  double connectTimeout = 5;  // one attempt to open the connection and say hello
  double retryInterval = 1;   // at least this long between two attempts
  double rejoinPatience = 20;  // seconds a rejoin after a restart keeps trying before it gives up
  double pingAfter = 2;       // silence from the server before it is pinged
  double deadAfter = 6;       // silence after which the connection counts as broken
  double partingTime = 2;     // how long a goodbye may take before its connection is cut
  size_t maxHeld = 256;       // messages waiting to go to the server (paced, or during a resume)
  // The server's limits on what one connection sends, per second of the server's clock, until its
  // welcome tells its own: all messages, and chat texts.
  double messagesPerSecond = 30;
  double messageBurst = 60;
  double chatPerSecond = 2;
  double chatBurst = 5;
  double clockRate = 1;  // game seconds per second of the server's clock (the wall clock)
  double tickRate = 0;   // network ticks per second of the state stream; 0: as the game sets it
};

}  // namespace net
