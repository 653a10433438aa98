/*
 * Each file is searched for separately through a fixed list of folders, system ones before the
 * user's own, and the first match wins, so the two faces may come from different folders. A folder
 * that is missing or cannot be read counts as holding no match.
 */
#include "app/FontLocator.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

namespace fs = std::filesystem;

namespace {
std::vector<fs::path> searchFolders() {
  // The first folder lies inside the second; listing it first finds a packaged font without
  // walking the whole tree.
  std::vector<fs::path> folders{"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts",
                                "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME")) {
    folders.push_back(fs::path(home) / ".local/share/fonts");
    folders.push_back(fs::path(home) / ".fonts");
  }
  return folders;
}

std::optional<std::string> searchTree(const fs::path& folder, const std::string& fileName) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  if (fs::exists(folder / fileName, ec)) return (folder / fileName).string();
  auto options = fs::directory_options::skip_permission_denied;
  // Stepping with increment(ec) rather than ++ keeps a file system error from throwing; it ends
  // this folder's walk and the caller tries the next.
  for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename() == fileName) return it->path().string();
  return std::nullopt;
}
}  // namespace

std::optional<std::string> FontLocator::findFile(const std::string& fileName) {
  for (const fs::path& folder : searchFolders())
    if (auto found = searchTree(folder, fileName)) return found;
  return std::nullopt;
}

std::optional<FontLocator::Faces> FontLocator::find() {
  auto regular = findFile("DejaVuSans.ttf");
  auto bold = findFile("DejaVuSans-Bold.ttf");
  if (!regular || !bold) return std::nullopt;
  return Faces{*regular, *bold};
}

std::string FontLocator::missingMessage() {
  return "ludo: the DejaVu Sans font (DejaVuSans.ttf, DejaVuSans-Bold.ttf) was not found; "
         "install the Debian package fonts-dejavu-core";
}

}  // namespace app
