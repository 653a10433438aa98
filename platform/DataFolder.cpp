#include "platform/DataFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace eng {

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
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  char c;
  while (in.get(c)) {
    if (c == '\n' || c == '\r') break;
    line += c;
  }
  return line;
}

bool DataFolder::writeLine(const std::string& fullPath, const std::string& line) {
  std::string temp = fullPath + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << line << '\n';
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, fullPath, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace eng
