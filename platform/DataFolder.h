#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace eng {

// The app's persistent data folder: reading the first line of a file and replacing a file whole.
// Only regular files are read, and only their first MaxLineBytes bytes, so a damaged folder (a huge
// file, a pipe, a link to a device) cannot stall or swell the game. A file is replaced by writing a new file
// under a name no other writer uses, then renaming it over the old one, so a crash mid-write keeps
// the old file and two copies of the game saving at once never mix their writes.
class DataFolder {
 public:
  // The most bytes of a first line read; the rest of a longer line is left unread.
  static constexpr size_t MaxLineBytes = 4096;

  DataFolder() = default;
  // The folder at path (created when missing).
  explicit DataFolder(std::string path);
  // The folder's path, without a trailing "/".
  const std::string& path() const { return path_; }
  // True when the file at fullPath exists and is a regular file (or a link to one).
  static bool exists(const std::string& fullPath);
  // The first line of the file at fullPath, without its line feed or carriage return, cut to
  // MaxLineBytes; none when the file is missing, is not a regular file or cannot be read.
  static std::optional<std::string> readFirstLine(const std::string& fullPath);
  // Replaces the file at fullPath with line plus a line feed, atomically; false on failure.
  static bool writeLine(const std::string& fullPath, const std::string& line);

 private:
  std::string path_;
};

}  // namespace eng
