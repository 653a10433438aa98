#pragma once

#include <ostream>
#include <string>

namespace server {

// The server's log: one line per event with its level and the seconds since start; lines below
// the chosen level are left out.
class Logger {
 public:
  enum class Level { Debug, Info, Warn, Error };

  // A log written to out, keeping lines at level and above.
  explicit Logger(std::ostream& out, Level level = Level::Info) : out_(out), level_(level) {}
  // Writes line at level, stamped with now (seconds on the server's steady clock).
  void write(Level level, double now, const std::string& line);
  // True when lines at level are kept.
  bool keeps(Level level) const { return level >= level_; }
  // Parses "debug", "info", "warn" or "error"; false for anything else.
  static bool parseLevel(const std::string& text, Level& level);

 private:
  std::ostream& out_;
  Level level_;
};

}  // namespace server
