/*
 * Turns the bytes of a PNG into rows of RGB. decode walks the chunks, collects the compressed
 * data, inflates it in one go, and unfilter then restores the rows and drops alpha. Anything that
 * doesn't fit ends in an empty optional, so a caller sees that decoding failed but not why.
 */
#include "PngReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
// PNG numbers have their highest byte first. The caller makes sure that four bytes are there.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 15 the estimate is 15, so c is taken.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}
}  // namespace

std::array<uint8_t, 3> PngReader::Picture::at(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // Widened before multiplying. In a picture 720 wide, pixel (10, 2) starts at (1440 + 10) * 3 =
  // 4350.
  size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

bool PngReader::unfilter(std::vector<uint8_t>& rows, int width, int height, int channels,
                         std::vector<uint8_t>& rgb) {
  const size_t stride = static_cast<size_t>(width) * channels;
  // Each row has one filter byte before its pixels: 720 x 1280 in RGB needs (2160 + 1) * 1280 =
  // 2766080 bytes. The exact match keeps the loops below inside the buffer.
  if (rows.size() != (stride + 1) * height) return false;
  // The row above the first one counts as zeros.
  std::vector<uint8_t> prev(stride, 0);
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &rows[y * (stride + 1)];
    uint8_t* line = row + 1;
    for (size_t i = 0; i < stride; ++i) {
      // a is the same channel one pixel to the left, b the one above, c the one above left. Rows
      // are restored in place from left to right, so a is already a final value.
      int a = i >= static_cast<size_t>(channels) ? line[i - channels] : 0;
      int b = prev[i];
      int c = i >= static_cast<size_t>(channels) ? prev[i - channels] : 0;
      int predictor = 0;
      switch (row[0]) {
        case 0:
          break;
        case 1:
          predictor = a;
          break;
        case 2:
          predictor = b;
          break;
        case 3:
          predictor = (a + b) / 2;
          break;
        case 4:
          predictor = paeth(a, b, c);
          break;
        default:
          return false;
      }
      // The sum wraps at 256, as the format wants: 200 + 100 gives 44.
      line[i] = static_cast<uint8_t>(line[i] + predictor);
    }
    for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), line + x * channels, line + x * channels + 3);
    prev.assign(line, line + stride);
  }
  return true;
}

std::optional<PngReader::Picture> PngReader::decode(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return std::nullopt;
  Picture picture;
  int channels = 0;
  std::vector<uint8_t> packed;
  // A chunk is a length, a type, its data and a CRC, so 12 bytes besides the data.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = read32(bytes, at);
    // Must come before the CRC and the data are read, since the length is taken from the file.
    if (at + 12 + length > bytes.size()) return std::nullopt;
    const std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
    const uint8_t* data = &bytes[at + 8];
    // The CRC covers the type and the data but not the length, hence 4 bytes more than length.
    if (crc32(0L, &bytes[at + 4], length + 4) != read32(bytes, at + 8 + length)) return std::nullopt;
    if (type == "IHDR") {
      picture.width = static_cast<int>(read32(bytes, at + 8));
      picture.height = static_cast<int>(read32(bytes, at + 12));
      // Accepts 8 bits per channel, colour type 2 (RGB) or 6 (RGBA), and no interlacing; unfilter
      // relies on all three.
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) return std::nullopt;
      channels = data[9] == 2 ? 3 : 4;
    } else if (type == "IDAT") {
      // The data chunks are pieces of a single zlib stream and can't be inflated one by one.
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  // No channels means that no header chunk was met.
  if (channels == 0 || picture.width <= 0 || picture.height <= 0) return std::nullopt;
  uLongf size = static_cast<uLongf>((static_cast<size_t>(picture.width) * channels + 1) * picture.height);
  std::vector<uint8_t> rows(size);
  // size goes in as the room available and comes out as the bytes written. Too long a stream fails
  // here; too short a one shrinks rows and is refused by unfilter's size check.
  if (uncompress(rows.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK)
    return std::nullopt;
  rows.resize(size);
  if (!unfilter(rows, picture.width, picture.height, channels, picture.rgb)) return std::nullopt;
  return picture;
}

std::optional<PngReader::Picture> PngReader::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(bytes);
}
