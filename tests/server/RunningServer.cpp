#include "RunningServer.h"

#include <sstream>

#include "TestClient.h"

RunningServer::RunningServer(const server::ServerLimits& limits, const std::string& site) {
  server::ServerConfig config;
  config.port = 0;
  config.limits = limits;
  config.site = site;
  server_ = std::make_unique<server::Server>(config, logger_);
  port_ = server_->port();
  thread_ = std::thread([this] { server_->run(); });
}

RunningServer::~RunningServer() {
  stop();
}

void RunningServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string RunningServer::metrics() const {
  return TestClient::httpGet(port_, "/metrics").second;
}

double RunningServer::metric(const std::string& series) const {
  std::istringstream page(metrics());
  std::string line;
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

std::streamsize RunningServer::LockedBuffer::xsputn(const char* s, std::streamsize n) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::stringbuf::xsputn(s, n);
}

RunningServer::LockedBuffer::int_type RunningServer::LockedBuffer::overflow(int_type c) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return std::stringbuf::overflow(c);
}
