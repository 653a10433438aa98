/*
 * Serves a folder of files from memory. The constructor resolves the folder and load() walks it
 * once, filling files_ with each file's bytes, tags, type and compressed copies; after that no
 * request touches the disk. get() is const and works only on that map: resolve() turns the request
 * target into a key, chooseEncoding() picks which stored form to send, and the reply is filled
 * from it. Keys are relative names with '/' between the parts, so load() and resolve() must keep
 * to the same form and the same rules for names, or a loaded file could not be reached.
 */
#include "server/StaticSite.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace server {

namespace fs = std::filesystem;

namespace {

// The biggest file served, and the most the whole site may hold; the game's build is well under a
// megabyte.
constexpr std::uintmax_t kMostBytes = 64u << 20;
constexpr std::uintmax_t kMostSiteBytes = 256u << 20;
// A year: what a browser may keep a file whose name changes with its content.
constexpr const char* kForGood = "public, max-age=31536000, immutable";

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
      // Both digits must be there: "%4" has size 2, so 0 + 2 >= 2 refuses it, while "%41" passes.
      if (i + 2 >= in.size()) return false;
      int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      // "%2F" gives 2 * 16 + 15 = 47, a slash. The result is not decoded again, so "%252e" becomes
      // the literal text "%2e".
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
  // Compares whole path components, not characters: "/site2/a" is not inside "/site", though a
  // plain prefix test would say so. The root itself counts as inside.
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == path.end() || *r != *p) return false;
  return true;
}

// A strong validator of bytes: its FNV-1a 64 hash and length.
std::string tagOf(const std::string& bytes, const char* coding) {
  // The bytes are taken as unsigned char, since a negative char would spread its sign over the
  // upper bits of h. The multiplication wraps modulo 2^64, as the hash expects.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  std::ostringstream tag;
  // std::hex stays in force for the length too, so 255 bytes are written as "ff". The quotes are
  // part of the tag, and get() relies on them when it searches If-None-Match.
  tag << '"' << std::hex << h << '-' << bytes.size() << coding << '"';
  return tag.str();
}

bool readAll(const fs::path& file, std::string& out) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // The size is checked before anything is allocated for the file.
  if (ec || size > kMostBytes) return false;
  std::ifstream in(file, std::ios::binary);
  out.resize(size);
  // A file that cannot be opened, or that has shrunk since its size was taken, fails here; an
  // empty file reads zero bytes and succeeds.
  return static_cast<bool>(in.read(out.data(), static_cast<std::streamsize>(size)));
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool sameWord(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads b for as long as a lasts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

StaticSite::StaticSite(const fs::path& folder) {
  std::error_code ec;
  // The root is resolved because load() compares it with resolved file paths; an unresolved link
  // in it would make every file look as if it lay outside.
  root_ = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root_, ec))
    throw std::runtime_error("the site folder " + folder.string() + " is not a readable folder");
  load();
}

void StaticSite::load() {
  // Every plain name under the folder; links are followed only to files that are inside it, and
  // never into folders, so the walk cannot leave it.
  std::vector<std::pair<std::string, fs::path>> found;
  // The walk only gathers names. Whether "x.br" is a copy or a file of its own depends on whether
  // "x" exists, which is known only once the walk is over.
  std::error_code ec;
  fs::recursive_directory_iterator walk(root_, fs::directory_options::none, ec), end;
  for (; !ec && walk != end; walk.increment(ec)) {
    const fs::path& path = walk->path();
    const std::string name = path.filename().string();
    std::error_code err;
    // resolve() refuses such names in a request, so they are not loaded. For a folder the walk
    // must also be told not to enter, or its contents would still be visited.
    if (name.empty() || name.front() == '.' || name.find('\\') != std::string::npos) {
      if (walk->is_directory(err)) walk.disable_recursion_pending();
      continue;
    }
    if (walk->is_directory(err)) continue;
    const fs::path real = fs::canonical(path, err);
    if (err || !inside(root_, real) || !fs::is_regular_file(real, err)) continue;
    // The key keeps the name of a link, while the bytes are read from the file it leads to.
    found.emplace_back(path.lexically_relative(root_).generic_string(), real);
  }
  std::uintmax_t total = 0;
  // An unreadable or too big file is just skipped, but passing the total stops the construction.
  // Compressed copies count as well: four files of 64 MiB fill the limit exactly and pass, and one
  // byte more throws.
  const auto take = [&total](const fs::path& file, std::string& bytes) {
    if (!readAll(file, bytes)) return false;
    total += bytes.size();
    if (total > kMostSiteBytes) throw std::runtime_error("the site folder holds more than the server keeps");
    return true;
  };
  std::map<std::string, fs::path> byName(found.begin(), found.end());
  // "ludo.js.br" is a copy only when "ludo.js" was found too; a lone "data.gz" is served under its
  // own name.
  const auto isCopy = [&byName](const std::string& name) {
    for (const char* suffix : {".br", ".gz"}) {
      const size_t n = std::string_view(suffix).size();
      if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0 &&
          byName.count(name.substr(0, name.size() - n)))
        return true;
    }
    return false;
  };
  for (const auto& entry : byName) {
    // Named, not bound: a structured binding cannot be captured by the lambda below in every compiler.
    const std::string& name = entry.first;
    const fs::path& real = entry.second;
    if (isCopy(name)) continue;
    File file;
    if (!take(real, file.plain.bytes)) continue;
    file.plain.etag = tagOf(file.plain.bytes, "");
    file.type = typeOf(name);
    file.immutable = contentNamed(fs::path(name).filename().string());
    // A compressed copy counts only when it is no older than the file itself (to the second, as
    // tools that keep a file's time keep it), so a copy left from an earlier build is never sent.
    const auto copy = [&](const char* suffix, const char* coding) -> std::unique_ptr<Body> {
      auto at = byName.find(name + suffix);
      std::error_code err;
      if (at == byName.end()) return nullptr;
      const auto made = fs::last_write_time(at->second, err), changed = fs::last_write_time(real, err);
      // With the file changed at 10.9 s, a copy made at 10.0 s is kept (11.0 > 10.9), and one made
      // at 9.9 s is refused.
      if (err || made + std::chrono::seconds(1) <= changed) return nullptr;
      auto body = std::make_unique<Body>();
      if (!take(at->second, body->bytes)) return nullptr;
      // The tag is built from the plain bytes, with the coding added to it, so the forms of one
      // file share a hash but never a tag.
      body->etag = tagOf(file.plain.bytes, coding);
      return body;
    };
    // Both copies must be made before file is moved into the map, as the lambda reads
    // file.plain.bytes for their tags.
    file.brotli = copy(".br", "-br");
    file.gzip = copy(".gz", "-gz");
    files_.emplace(name, std::move(file));
  }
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
  // Only the last extension counts, in any case: "A.PNG" is image/png and "ludo.js.map" is
  // application/json.
  std::string ext = name.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto found = types.find(ext);
  return found == types.end() ? "application/octet-stream" : found->second;
}

bool StaticSite::contentNamed(std::string_view name) {
  const size_t last = name.rfind('.');
  if (last == std::string_view::npos || last + 1 == name.size()) return false;
  // For "ludo.0123abcd.js", last is 13 and before is 4, which leaves 8 characters between them. If
  // last is 0, last - 1 wraps round and the search finds the same dot at 0, which the next line
  // turns away.
  const size_t before = name.rfind('.', last - 1);
  if (before == std::string_view::npos || before == 0 || last == 0) return false;
  const std::string_view hash = name.substr(before + 1, last - before - 1);
  return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string StaticSite::chooseEncoding(std::string_view acceptEncoding, bool hasBrotli, bool hasGzip) {
  bool brotli = false, gzip = false;
  while (!acceptEncoding.empty()) {
    // Without a further comma the item is all that remains, and the removal below then empties the
    // list and ends the loop.
    const size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
    std::string_view item = acceptEncoding.substr(0, comma);
    acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
    const size_t semi = item.find(';');
    const std::string_view coding = trim(item.substr(0, semi));
    bool wanted = true;
    if (semi != std::string_view::npos) {
      // "q=0" (or "q=0.0...") refuses the coding; any other weight accepts it.
      std::string_view q = trim(item.substr(semi + 1));
      if (q.size() >= 2 && (q[0] == 'q' || q[0] == 'Q') && q[1] == '=') {
        q.remove_prefix(2);
        // "0.000" holds nothing but zeros and dots and refuses the coding; "0.5" has a 5 and
        // accepts it.
        wanted = q.find_first_not_of("0.") != std::string_view::npos;
      }
    }
    if (sameWord(coding, "br") || coding == "*") brotli = brotli || wanted;
    if (sameWord(coding, "gzip") || sameWord(coding, "x-gzip") || coding == "*") gzip = gzip || wanted;
  }
  // Weights do not rank the codings: "gzip;q=1, br;q=0.1" still gets brotli when the file has it.
  if (brotli && hasBrotli) return "br";
  if (gzip && hasGzip) return "gzip";
  return "";
}

std::string StaticSite::resolve(std::string_view target, int& status) {
  // The status stays 400 through every early return and becomes 404 once the path is well formed;
  // get() replaces that when the file is found.
  status = 400;
  // The query is cut off before decoding, so an encoded "%3F" stays part of the name.
  target = target.substr(0, target.find_first_of("?#"));
  if (target.empty() || target.front() != '/') return {};
  std::string path;
  if (!percentDecode(target, path)) return {};
  // The path cannot be empty here, since target began with '/'. "/" becomes "/index.html".
  if (path.back() == '/') path += "index.html";
  // Each segment of the decoded path must be a plain name: no dot segments, no hidden files, no
  // backslashes, no empty segments.
  size_t start = 1;
  while (start <= path.size()) {
    // The check runs on decoded text, so "%2e%2e" is seen as ".." and an encoded slash splits
    // segments like a plain one.
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view segment(path.data() + start, end - start);
    if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos) return {};
    start = end + 1;
  }
  status = 404;
  return path.substr(1);
}

StaticSite::Reply StaticSite::get(std::string_view target, std::string_view ifNoneMatch,
                                  std::string_view acceptEncoding, bool head) const {
  Reply reply;
  reply.type = "text/plain; charset=utf-8";
  const std::string name = resolve(target, reply.status);
  auto found = name.empty() ? files_.end() : files_.find(name);
  if (found == files_.end()) {
    reply.body = reply.status == 400 ? "bad path\n" : "not found\n";
    return reply;
  }
  const File& file = found->second;
  reply.encoding = chooseEncoding(acceptEncoding, file.brotli != nullptr, file.gzip != nullptr);
  const Body& body = reply.encoding == "br"     ? *file.brotli
                     : reply.encoding == "gzip" ? *file.gzip
                                                : file.plain;
  // Set even when the plain form is sent, because another Accept-Encoding could get a different
  // body from the same address.
  reply.vary = file.brotli || file.gzip;
  reply.etag = body.etag;
  reply.type = file.type;
  reply.cacheControl = file.immutable ? kForGood : "no-cache";
  reply.size = body.bytes.size();
  // If-None-Match may list several tags, weak or strong, or be "*".
  if (!ifNoneMatch.empty() &&
      (trim(ifNoneMatch) == "*" || ifNoneMatch.find(reply.etag) != std::string_view::npos)) {
    // The search includes the tag's quotes, so a weak W/"..." form matches but a fragment of a
    // longer tag does not. The headers are already filled in and the body stays empty.
    reply.status = 304;
    return reply;
  }
  reply.status = 200;
  if (!head) reply.body = body.bytes;
  return reply;
}

}  // namespace server
