/*
 * Owns a server and the thread that runs it, from construction until stop or destruction.
 */
#include "tests/support/ServerThread.h"

ServerThread::ServerThread(server::ServerConfig config, server::Logger::Level level)
    : ownLog_(std::make_unique<server::Logger>(logText_, level)) {
  start(std::move(config), *ownLog_);
}

ServerThread::ServerThread(server::ServerConfig config, server::Logger& log) {
  start(std::move(config), log);
}

ServerThread::~ServerThread() {
  stop();
}

void ServerThread::start(server::ServerConfig config, server::Logger& log) {
  // Replaces whatever port the caller configured; 0 makes the system choose a free one.
  config.port = 0;
  server_ = std::make_unique<server::Server>(config, log);
  thread_ = std::thread([this] { server_->run(); });
}

void ServerThread::stop() {
  // Lets the destructor run after an explicit stop without joining twice.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}
