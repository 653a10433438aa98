#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// The messages the benchmarks' clients write to ludo-server, as texts ready to send.
class Messages {
 public:
  // The greeting every client starts with, as application "bench".
  static std::string hello();
  // Makes a two-player room called name.
  static std::string create(const std::string& name);
  // Joins the room called name.
  static std::string join(const std::string& name);
  // The master's stream tick: the game's roll record, made unique by n.
  static std::string tick(int64_t n);
  // The n of a tick as the other player receives it (the last field of the record).
  static int64_t tickNumber(std::string_view text);
};

}  // namespace bench
