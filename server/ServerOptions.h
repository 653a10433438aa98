#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "server/Logger.h"
#include "server/Server.h"

namespace server {

// The command line of ludo-server: where to listen, how much to log, and one option for every limit
// and timing, each defaulting to the value in ServerLimits.
class ServerOptions {
 public:
  // Adds the options to app; parsing fills config() and level().
  explicit ServerOptions(CLI::App& app);
  ServerOptions(const ServerOptions&) = delete;
  ServerOptions& operator=(const ServerOptions&) = delete;

  // The configuration the command line asked for (valid after parsing).
  const ServerConfig& config() const { return config_; }
  // The log level asked for (valid after parsing).
  Logger::Level level() const { return level_; }

 private:
  ServerConfig config_;
  std::string levelText_ = "info";
  Logger::Level level_ = Logger::Level::Info;
};

}  // namespace server
