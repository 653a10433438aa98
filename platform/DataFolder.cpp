#include "platform/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace eng {

namespace {
// Writes of this process, numbered so that each has a temporary name of its own.
std::atomic<unsigned long> writeCount{0};

// Closes a file descriptor when it goes out of scope.
struct FileHandle {
  int fd;
  ~FileHandle() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

DataFolder::DataFolder(std::string path) : path_(std::move(path)) {
  while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
  std::error_code ec;
  if (!path_.empty()) std::filesystem::create_directories(path_, ec);
}

bool DataFolder::exists(const std::string& fullPath) {
  std::error_code ec;
  return std::filesystem::is_regular_file(fullPath, ec);
}

std::optional<std::string> DataFolder::readFirstLine(const std::string& fullPath) {
  // Non-blocking, so that opening a pipe returns at once; the kind of file is then checked on what
  // was opened, not on the name, which may have changed in between.
  FileHandle file{::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return std::nullopt;
  struct stat info;
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string line;
  char buffer[512];
  while (line.size() < MaxLineBytes) {
    ssize_t n = ::read(file.fd, buffer, std::min(sizeof buffer, MaxLineBytes - line.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] == '\n' || buffer[i] == '\r') return line;
      line += buffer[i];
    }
  }
  return line;
}

bool DataFolder::writeLine(const std::string& fullPath, const std::string& line) {
  const std::string stem = fullPath + "." + std::to_string(::getpid()) + ".";
  std::string temp;
  int fd = -1;
  // A name left behind by an earlier process with the same id is passed over, never reused.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = stem + std::to_string(writeCount++) + ".new";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool written = writeAll(fd, line + '\n');
  written = ::close(fd) == 0 && written;
  if (written && std::rename(temp.c_str(), fullPath.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace eng
