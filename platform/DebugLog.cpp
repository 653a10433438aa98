/*
 * Keeps recent lines in a deque, dropping the oldest for a new one when full, and searches them by
 * substring.
 */
#include "platform/DebugLog.h"

namespace eng {

void DebugLog::write(const std::string& line) {
  if (echo_) *echo_ << line << '\n';
  // With capacity 0 a line is echoed but not kept.
  if (capacity_ == 0) return;
  if (lines_.size() >= capacity_) lines_.pop_front();
  lines_.push_back(line);
}

bool DebugLog::contains(const std::string& text) const { return count(text) > 0; }

size_t DebugLog::count(const std::string& text) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace eng
