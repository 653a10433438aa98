#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace server {

// The browser game's files, read once when the server starts into an immutable copy in memory and
// served from there beside the WebSocket: a request's path is decoded and checked, and only names
// of files that were inside the folder at the start are ever answered, so no spelling of a path
// (dot segments, encoded slashes, symbolic links) reaches anything else. Compressed copies written
// beside a file ("ludo.js.br", "ludo.js.gz") are sent instead of it to a browser that accepts them,
// with Content-Encoding and Vary. Every answer carries its content type and an entity tag; a file
// whose name carries a hash of its content ("ludo.0123abcd.js") may be kept for a year without
// asking, every other file (the page, the service worker, the manifest, the favicon) is revalidated
// at each use, so a new build is picked up at the next visit. A new build is served once the
// server starts again.
class StaticSite {
 public:
  // One answer to a request for a file.
  struct Reply {
    int status = 404;          // 200, 304, 400 or 404
    std::string body;          // the file as sent (empty for 304 and for HEAD)
    std::string type;          // content type
    std::string cacheControl;  // empty when the answer is an error
    std::string etag;          // the validator of what is sent, empty when the answer is an error
    std::string encoding;      // "br", "gzip" or empty: the Content-Encoding of the body
    bool vary = false;         // the answer depends on Accept-Encoding (the file has compressed copies)
    size_t size = 0;           // the length of what a GET sends (for HEAD, whose body is left empty)
  };

  // Reads folder; throws std::runtime_error when it is not a readable folder or holds too much.
  explicit StaticSite(const std::filesystem::path& folder);

  // The answer to a GET (or, with head, a HEAD) of target given the request's If-None-Match and
  // Accept-Encoding.
  Reply get(std::string_view target, std::string_view ifNoneMatch, std::string_view acceptEncoding,
            bool head) const;
  // The folder served, resolved.
  const std::filesystem::path& folder() const { return root_; }
  // The number of files served (not counting their compressed copies).
  size_t fileCount() const { return files_.size(); }
  // The content type of a file named name.
  static std::string typeOf(const std::filesystem::path& name);
  // True for a name that carries a hash of its content: "<base>.<8 or more lowercase hex digits>.<ext>".
  static bool contentNamed(std::string_view name);
  // Which compressed copy to send given an Accept-Encoding: "br", "gzip" or "" (as it is), taking
  // only codings the request accepts and the file has.
  static std::string chooseEncoding(std::string_view acceptEncoding, bool hasBrotli, bool hasGzip);

 private:
  // One form of a file as it is sent, with its validator.
  struct Body {
    std::string bytes;
    std::string etag;
  };
  // A file, as it is and in the compressed forms found beside it.
  struct File {
    Body plain;
    std::unique_ptr<Body> brotli, gzip;
    std::string type;
    bool immutable = false;
  };

  // Reads every file under the folder that may be served.
  void load();
  // The name (relative, '/'-separated) that target asks for, or empty; status says why not.
  static std::string resolve(std::string_view target, int& status);

  std::filesystem::path root_;
  std::map<std::string, File, std::less<>> files_;
};

}  // namespace server
