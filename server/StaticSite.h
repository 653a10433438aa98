#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace server {

// The browser game's files, served read-only from one folder beside the WebSocket: a request's path
// is decoded and checked so that no spelling of it (dot segments, encoded slashes, symbolic links)
// reaches a file outside the folder; every answer carries its content type and an entity tag, and
// pages are always revalidated so that a new build is picked up at the next load.
class StaticSite {
 public:
  // One answer to a request for a file.
  struct Reply {
    int status = 404;          // 200, 304, 400 or 404
    std::string body;          // the file (empty for 304 and for HEAD)
    std::string type;          // content type
    std::string cacheControl;  // empty when the answer is an error
    std::string etag;          // the file's validator, empty when the answer is an error
    size_t size = 0;           // the file's length (for HEAD, whose body is left empty)
  };

  // Serves folder; throws std::runtime_error when it is not a readable folder.
  explicit StaticSite(const std::filesystem::path& folder);

  // The answer to a GET (or, with head, a HEAD) of target given the request's If-None-Match.
  Reply get(std::string_view target, std::string_view ifNoneMatch, bool head) const;
  // The folder served, resolved.
  const std::filesystem::path& folder() const { return root_; }
  // The content type of a file named name.
  static std::string typeOf(const std::filesystem::path& name);

 private:
  // The file under the folder that target names, or an empty path; status says why not.
  std::filesystem::path resolve(std::string_view target, int& status) const;

  std::filesystem::path root_;
};

}  // namespace server
