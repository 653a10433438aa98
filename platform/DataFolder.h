#pragma once

#include <optional>
#include <string>

namespace eng {

// The app's persistent data folder: reading the first line of a file and replacing a file whole
// (written to a new file, then renamed over the old one, so a crash mid-write keeps the old file).
class DataFolder {
 public:
  DataFolder() = default;
  // The folder at path (created when missing).
  explicit DataFolder(std::string path);
  // The folder's path, without a trailing "/".
  const std::string& path() const { return path_; }
  // True when the file at fullPath exists.
  static bool exists(const std::string& fullPath);
  // The first line of the file at fullPath, without its line feed or carriage return; none when the
  // file cannot be read.
  static std::optional<std::string> readFirstLine(const std::string& fullPath);
  // Replaces the file at fullPath with line plus a line feed, atomically; false on failure.
  static bool writeLine(const std::string& fullPath, const std::string& line);

 private:
  std::string path_;
};

}  // namespace eng
