#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Paints the game's install icons with its own art (the Ludo board with its four bases, a piece of
// each colour and a dice), through the desktop painter on an off-screen surface, so no display is
// needed: the square PNGs a phone shows on its home screen and the page's favicon.
class IconMaker {
 public:
  // The icon, size x size pixels, as rows of RGBA bytes; none, with error set, when it cannot be painted.
  static std::optional<std::vector<uint8_t>> paint(int size, std::string& error);
  // A favicon file holding the PNG png of a size x size icon.
  static std::vector<uint8_t> favicon(const std::vector<uint8_t>& png, int size);
  // Writes icon-192.png, icon-512.png and favicon.ico into folder; false, with error set, on failure.
  static bool writeAll(const std::string& folder, std::string& error);
};

}  // namespace app
