#pragma once

#include <cstddef>
#include <string>

#include "net/ServerAddress.h"
#include "platform/ServiceTypes.h"

namespace net {

// What the front-end tells the game's network client: the server's address, the deployment's
// service settings, and how patiently it connects and watches the connection (seconds).
struct ClientSettings {
  std::string server = ServerAddress::kLocal;
  eng::ServiceSettings service;
  double connectTimeout = 5;  // one attempt to open the connection and say hello
  double retryInterval = 1;   // at least this long between two attempts
  double pingAfter = 2;       // silence from the server before it is pinged
  double deadAfter = 6;       // silence after which the connection counts as broken
  double partingTime = 2;     // how long a goodbye may take before its connection is cut
  size_t maxHeld = 256;       // messages kept for the server while a resume is under way
};

}  // namespace net
