/*
 * Reads a running server back for tests: metrics by fetching its page over HTTP, the log from a
 * buffer whose reads and writes share one lock.
 */
#include "RunningServer.h"

#include <sstream>

#include "TestClient.h"

// The buffer and logger are declared before serving_, so they are built first and outlive it.
RunningServer::RunningServer(const server::ServerLimits& limits, const std::string& site)
    : serving_(config(limits, site), logger_), port_(serving_.port()) {}

server::ServerConfig RunningServer::config(const server::ServerLimits& limits, const std::string& site) {
  server::ServerConfig c;
  c.limits = limits;
  c.site = site;
  return c;
}

void RunningServer::stop() {
  serving_.stop();
}

std::string RunningServer::metrics() const {
  return TestClient::httpGet(port_, "/metrics").second;
}

double RunningServer::metric(const std::string& series) const {
  std::istringstream page(metrics());
  std::string line;
  // The space required after series stops a longer name from matching: "rooms" reads 3 from "rooms
  // 3" but skips "rooms_total 9".
  while (std::getline(page, line))
    if (line.size() > series.size() && line.compare(0, series.size(), series) == 0 &&
        line[series.size()] == ' ')
      return std::stod(line.substr(series.size() + 1));
  return -1;
}

std::string RunningServer::log() const {
  return buffer_.text();
}

std::string RunningServer::LockedBuffer::text() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return str();
}

// The base version may call overflow() on this same thread, so the lock has to be recursive.
std::streamsize RunningServer::LockedBuffer::xsputn(const char* s, std::streamsize n) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::stringbuf::xsputn(s, n);
}

RunningServer::LockedBuffer::int_type RunningServer::LockedBuffer::overflow(int_type c) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::stringbuf::overflow(c);
}
