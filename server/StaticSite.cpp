#include "server/StaticSite.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace server {

namespace fs = std::filesystem;

namespace {

// The biggest file served; the game's build is a few megabytes.
constexpr std::uintmax_t kMostBytes = 64u << 20;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; false for a broken escape or a decoded NUL.
bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      if (i + 2 >= in.size()) return false;
      int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    if (c == '\0') return false;
    out += c;
  }
  return true;
}

// True when path lies inside root (both resolved).
bool inside(const fs::path& root, const fs::path& path) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == path.end() || *r != *p) return false;
  return true;
}

}  // namespace

StaticSite::StaticSite(const fs::path& folder) {
  std::error_code ec;
  root_ = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root_, ec))
    throw std::runtime_error("the site folder " + folder.string() + " is not a readable folder");
}

std::string StaticSite::typeOf(const fs::path& name) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webmanifest", "application/manifest+json"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
      {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},
      {".mp3", "audio/mpeg"},
  };
  std::string ext = name.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto found = types.find(ext);
  return found == types.end() ? "application/octet-stream" : found->second;
}

fs::path StaticSite::resolve(std::string_view target, int& status) const {
  status = 400;
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target.front() != '/') return {};
  std::string path;
  if (!percentDecode(target, path)) return {};
  if (path.back() == '/') path += "index.html";
  // Each segment of the decoded path must be a plain name: no dot segments, no hidden files, no
  // backslashes, no empty segments.
  fs::path relative;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view segment(path.data() + start, end - start);
    if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos) return {};
    relative /= std::string(segment);
    start = end + 1;
  }
  status = 404;
  std::error_code ec;
  // Symbolic links are followed, but only to files that are still inside the folder.
  fs::path file = fs::canonical(root_ / relative, ec);
  if (ec || !inside(root_, file) || !fs::is_regular_file(file, ec)) return {};
  return file;
}

StaticSite::Reply StaticSite::get(std::string_view target, std::string_view ifNoneMatch, bool head) const {
  Reply reply;
  reply.type = "text/plain; charset=utf-8";
  fs::path file = resolve(target, reply.status);
  if (file.empty()) {
    reply.body = reply.status == 400 ? "bad path\n" : "not found\n";
    return reply;
  }
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  auto written = fs::last_write_time(file, ec);
  if (ec || size > kMostBytes) {
    reply.status = 404;
    reply.body = "not found\n";
    return reply;
  }
  std::ostringstream tag;
  tag << '"' << std::hex << size << '-' << written.time_since_epoch().count() << '"';
  reply.etag = tag.str();
  reply.type = typeOf(file);
  // The build's file names do not change from one build to the next, so nothing is kept without
  // asking: a revalidation costs a 304 and keeps the page, the script and the module in step.
  reply.cacheControl = "no-cache";
  reply.size = size;
  // If-None-Match may list several tags, or be "*".
  if (!ifNoneMatch.empty()) {
    std::string list(ifNoneMatch);
    if (list == "*" || list.find(reply.etag) != std::string::npos) {
      reply.status = 304;
      return reply;
    }
  }
  reply.status = 200;
  if (head) return reply;
  std::ifstream in(file, std::ios::binary);
  reply.body.resize(size);
  if (!in.read(reply.body.data(), static_cast<std::streamsize>(size))) {
    reply = Reply{};
    reply.type = "text/plain; charset=utf-8";
    reply.body = "not found\n";
  }
  return reply;
}

}  // namespace server
