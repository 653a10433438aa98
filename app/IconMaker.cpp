/*
 * Draws the game's icon off screen, with the painter and art the window uses, and writes it as two
 * PNG files and a favicon. writeAll calls paint afresh for each size, so the small icon is not
 * scaled down from a large one. paint creates and releases its surface and renderer within one
 * call and returns plain RGBA bytes. The first failure stops the work with error set, and files
 * already written stay.
 */
#include "app/IconMaker.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fstream>
#include <memory>

#include "app/FontLocator.h"
#include "app/PngWriter.h"
#include "app/SdlPainter.h"
#include "app/TextCache.h"
#include "frontend/ArtBook.h"
#include "frontend/Letterbox.h"
#include "frontend/Palette.h"
#include "frontend/Pen.h"

namespace app {

namespace {
// The icon is drawn in a square of this many units around the frame's centre.
constexpr float kSquare = 1280;

void paintArt(frontend::Painter& painter) {
  frontend::ArtBook art;
  const eng::Color plain{255, 255, 255, 255};
  frontend::Pen pen(painter, {0, 0});
  pen.rect(0, 0, kSquare, kSquare, {28, 34, 64, 255});
  art.draw("board/ludo", pen, {1160, 1160, plain, 0});
  // The bases in their corners as on the board (Red bottom-left, then clockwise), a piece on each.
  const char* colours[4] = {"Red", "Green", "Yellow", "Blue"};
  // y grows upwards here, so Red at (-275, -275) is bottom-left. A base 540 wide centred at 275
  // spans 5 to 545, which leaves 10 units between neighbours and stays within the board's 580.
  const frontend::PaintPoint corners[4] = {{-275, -275}, {-275, 275}, {275, 275}, {275, -275}};
  for (int i = 0; i < 4; ++i) {
    const frontend::Pen at = pen.at(corners[i].x, corners[i].y);
    art.draw(std::string("base/") + colours[i], at, {540, 540, plain, 0});
    art.draw(std::string("ghuti/") + colours[i], at, {250, 250, plain, 0});
  }
  art.draw("dice/6", pen.at(0, 0, -12), {330, 330, plain, 0});
}

// Stores the low byte first whatever the machine's own order: 0x1234 becomes 34 12. Higher bits
// are lost, so v must fit in 16.
void put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 255));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
}  // namespace

std::optional<std::vector<uint8_t>> IconMaker::paint(int size, std::string& error) {
  auto faces = FontLocator::find();
  if (!faces) {
    error = FontLocator::missingMessage();
    return std::nullopt;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  // TTF_Init is reached only with a renderer, so this path never has a started text renderer to
  // stop.
  if (!renderer || TTF_Init() != 0) {
    error = std::string("cannot paint off screen: ") + SDL_GetError();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    return std::nullopt;
  }
  // Declared outside the block so that the pixels outlive it; the text cache and painter, which
  // work on the renderer, are gone before TTF_Quit and SDL_DestroyRenderer.
  std::vector<uint8_t> rgba;
  {
    frontend::Letterbox box;
    box.fit(size, size);
    TextCache texts(renderer, faces->regular, faces->bold);
    SdlPainter painter(renderer, box, texts);
    painter.clear(frontend::Palette::kNight);
    paintArt(painter);
    SDL_RenderPresent(renderer);
    rgba.resize(static_cast<size_t>(size) * size * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), size * 4) != 0)
      rgba.clear();
  }
  TTF_Quit();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  if (rgba.empty()) {
    error = std::string("cannot read the icon back: ") + SDL_GetError();
    return std::nullopt;
  }
  return rgba;
}

std::vector<uint8_t> IconMaker::favicon(const std::vector<uint8_t>& png, int size) {
  // One image, kept as PNG, in the icon file's directory.
  std::vector<uint8_t> out;
  put16(out, 0);
  put16(out, 1);
  put16(out, 1);
  // One byte cannot hold 256, so the format writes that size as 0; 48 is stored as it is.
  out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
  out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
  out.push_back(0);
  out.push_back(0);
  put16(out, 1);
  put16(out, 32);
  put32(out, static_cast<uint32_t>(png.size()));
  // The PNG starts right after the 6-byte header and the single 16-byte entry, at byte 22.
  put32(out, 6 + 16);
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

bool IconMaker::writeAll(const std::string& folder, std::string& error) {
  for (const int size : {192, 512}) {
    auto rgba = paint(size, error);
    if (!rgba) return false;
    const std::string file = folder + "/icon-" + std::to_string(size) + ".png";
    if (!PngWriter::write(file, *rgba, size, size)) {
      error = "cannot write " + file;
      return false;
    }
  }
  constexpr int kFavicon = 48;
  auto small = paint(kFavicon, error);
  if (!small) return false;
  const std::vector<uint8_t> ico = favicon(PngWriter::encode(*small, kFavicon, kFavicon), kFavicon);
  std::ofstream out(folder + "/favicon.ico", std::ios::binary);
  out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers both opening
  // and writing.
  if (!out) {
    error = "cannot write " + folder + "/favicon.ico";
    return false;
  }
  return true;
}

}  // namespace app
