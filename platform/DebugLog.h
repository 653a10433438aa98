#pragma once

#include <deque>
#include <ostream>
#include <string>

namespace eng {

// The debug log: free-text diagnostic lines, the most recent kept in memory and optionally echoed.
class DebugLog {
 public:
  // Adds a line.
  void write(const std::string& line);
  // The lines kept, oldest first.
  const std::deque<std::string>& lines() const { return lines_; }
  // True when some kept line contains text.
  bool contains(const std::string& text) const;
  // Number of kept lines that contain text.
  size_t count(const std::string& text) const;
  // Forgets every kept line.
  void clear() { lines_.clear(); }
  // Echoes each new line to out (null: no echo).
  void echoTo(std::ostream* out) { echo_ = out; }
  // Sets how many lines are kept.
  void setCapacity(size_t n) { capacity_ = n; }

 private:
  std::deque<std::string> lines_;
  std::ostream* echo_ = nullptr;
  size_t capacity_ = 4000;
};

}  // namespace eng
