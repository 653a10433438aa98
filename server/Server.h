#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Logger.h"
#include "server/ServerLimits.h"

namespace server {

// Where ludo-server listens, how it logs and what it allows.
struct ServerConfig {
  std::string address = "127.0.0.1";
  unsigned short port = 7357;  // 0: any free port
  ServerLimits limits;
  uint64_t seed = 1;  // of the random joins and short room codes
  std::string redis;  // "redis://HOST:PORT" or "sentinel://HOST:PORT/NAME": rooms shared with the other nodes
  std::string node;   // this node's name among them
  double redisKeyLife = 60;  // seconds every shared key outlives its last renewal (nodes renew them)
  std::string site;          // folder of the browser game served at / (empty: none)
};

// ludo-server: one io_context on the thread that calls run(), a listener, HTTP and WebSocket
// sessions around the room rules, a tick that ends expired graces, and a clean shutdown that sends
// every client a close frame.
class Server {
 public:
  // A server bound to config's address and port, logging to log; throws when it cannot bind or
  // the site folder cannot be read.
  Server(const ServerConfig& config, Logger& log);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The port it listens on.
  unsigned short port() const;
  // Shuts down cleanly on SIGINT and SIGTERM.
  void stopOnSignals();
  // Serves on the calling thread until stopped.
  void run();
  // Asks the server to shut down (from any thread): close frames to every client, then run returns.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace server
