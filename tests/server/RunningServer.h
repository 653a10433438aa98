#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "server/Server.h"
#include "tests/support/ServerThread.h"

// A real ludo-server on an ephemeral loopback port, serving on a thread of its own for the life of
// a test, with its log kept for the test to read.
class RunningServer {
 public:
  // Starts a server with limits, serving the folder site at / when it is not empty.
  explicit RunningServer(const server::ServerLimits& limits = {}, const std::string& site = "");
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  // The port it listens on.
  unsigned short port() const { return port_; }
  // The metrics page, read over HTTP.
  std::string metrics() const;
  // The value of one line of the metrics page (its name and labels as written), or -1.
  double metric(const std::string& series) const;
  // The log so far.
  std::string log() const;
  // Shuts the server down and waits until it has stopped.
  void stop();

 private:
  static server::ServerConfig config(const server::ServerLimits& limits, const std::string& site);

  // Keeps the log's text; the server thread writes while the test may read.
  class LockedBuffer : public std::stringbuf {
   public:
    std::string text() const;
    std::recursive_mutex& lock() { return lock_; }

   protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int_type overflow(int_type c) override;

   private:
    mutable std::recursive_mutex lock_;
  };

  LockedBuffer buffer_;
  std::ostream logStream_{&buffer_};
  server::Logger logger_{logStream_, server::Logger::Level::Debug};
  ServerThread serving_;
  unsigned short port_ = 0;
};
