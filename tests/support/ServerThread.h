#pragma once

#include <memory>
#include <sstream>
#include <thread>

#include "server/Logger.h"
#include "server/Server.h"

// A real ludo-server inside this process, on a free loopback port, serving on a thread of its own
// until stopped; what tests and benchmarks start when they need a server but not its program.
class ServerThread {
 public:
  // Serves config on a free port, logging at level into a text of its own that nobody reads.
  explicit ServerThread(server::ServerConfig config = {},
                        server::Logger::Level level = server::Logger::Level::Warn);
  // Serves config on a free port, logging to log, which must outlive this.
  ServerThread(server::ServerConfig config, server::Logger& log);
  // Stops the server and waits for its thread.
  ~ServerThread();
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  // The loopback port it listens on.
  unsigned short port() const { return server_->port(); }
  // Shuts the server down (close frames to every client) and waits until it has stopped.
  void stop();

 private:
  void start(server::ServerConfig config, server::Logger& log);

  std::ostringstream logText_;
  std::unique_ptr<server::Logger> ownLog_;
  std::unique_ptr<server::Server> server_;
  std::thread thread_;
};
