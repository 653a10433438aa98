#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Writes pictures as PNG files (8-bit RGB, every row filtered against the row above, deflated with
// zlib), for screenshots.
class PngWriter {
 public:
  // The PNG bytes of a width x height picture given as rows of RGBA bytes, top row first.
  static std::vector<uint8_t> encode(const std::vector<uint8_t>& rgba, int width, int height);
  // Writes the picture to path; false when it cannot be written.
  static bool write(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

 private:
  static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data);
};

}  // namespace app
