#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads 8-bit RGB and RGBA PNG files (any row filter), checking every chunk's CRC, so tests can look
// at the pixels of the screenshots the game writes.
class PngReader {
 public:
  // A decoded picture: rows of RGB bytes, top row first.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    // The red, green and blue bytes of pixel (x, y), clamped to the picture.
    std::array<uint8_t, 3> at(int x, int y) const;
  };

  // Decodes PNG bytes; none when they are not a PNG this reader understands or a CRC is wrong.
  static std::optional<Picture> decode(const std::vector<uint8_t>& bytes);
  // Reads and decodes the file at path.
  static std::optional<Picture> read(const std::string& path);

 private:
  static bool unfilter(std::vector<uint8_t>& rows, int width, int height, int channels,
                       std::vector<uint8_t>& rgb);
};
