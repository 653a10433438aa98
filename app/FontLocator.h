#pragma once

#include <optional>
#include <string>

namespace app {

// Finds the DejaVu Sans font files at run time: first where the Debian package puts them, then
// anywhere under the usual font folders.
class FontLocator {
 public:
  // The regular and the bold face.
  struct Faces {
    std::string regular;
    std::string bold;
  };

  // Both faces, or none when either is missing.
  static std::optional<Faces> find();
  // The one-line message shown when the fonts are missing.
  static std::string missingMessage();

 private:
  static std::optional<std::string> findFile(const std::string& fileName);
};

}  // namespace app
