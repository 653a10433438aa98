/*
 * Encodes a picture in memory and then writes it out in one go. The pixels lose their alpha,
 * become row differences, are deflated as a single stream and are wrapped in three chunks. encode
 * does not check its sizes; write does so before calling it.
 */
#include "app/PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

namespace app {

namespace {
// Most significant byte first, as PNG wants: 720 becomes 00 00 02 D0.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
}  // namespace

void PngWriter::chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers type and data but not the length, so it starts after the length field.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
}

std::vector<uint8_t> PngWriter::encode(const std::vector<uint8_t>& rgba, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> rows;
  rows.reserve((stride + 1) * height);
  // PNG takes the row above the first one as zeros, so the first row is stored unchanged.
  std::vector<uint8_t> previous(stride, 0), current(stride);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) current[x * 3 + c] = rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
    // Filter type 2 (Up) leads each row, hence the extra byte per row in the reserve.
    rows.push_back(2);
    // The difference wraps modulo 256: 10 below 250 is stored as 16, and the reader gets 250 + 16
    // = 266, which is 10 again.
    for (size_t i = 0; i < stride; ++i) rows.push_back(static_cast<uint8_t>(current[i] - previous[i]));
    previous.swap(current);
  }
  // Holds the buffer's worst-case capacity going in and the real length coming out, so packed is
  // cut to it afterwards.
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
    return {};
  packed.resize(packedSize);

  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  // Eight bits per sample, colour type 2 (RGB), standard compression and filtering, no
  // interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

bool PngWriter::write(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  // The signs are checked first, since a negative size cast to size_t would turn huge.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
  std::vector<uint8_t> bytes = encode(rgba, width, height);
  if (bytes.empty()) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

}  // namespace app
