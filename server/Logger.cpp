/*
 * Filters and formats log lines, flushing each kept line so it does not wait in the stream's
 * buffer.
 */
#include "server/Logger.h"

#include <cstdio>

namespace server {

void Logger::write(Level level, double now, const std::string& line) {
  if (!keeps(level)) return;
  // Indexed by Level, so the order must match the enum.
  static const char* const names[] = {"debug", "info", "warn", "error"};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%10.3f] %-5s ", now, names[static_cast<int>(level)]);
  out_ << stamp << line << '\n';
  out_.flush();
}

// On false, level keeps its earlier value.
bool Logger::parseLevel(const std::string& text, Level& level) {
  if (text == "debug")
    level = Level::Debug;
  else if (text == "info")
    level = Level::Info;
  else if (text == "warn")
    level = Level::Warn;
  else if (text == "error")
    level = Level::Error;
  else
    return false;
  return true;
}

}  // namespace server
