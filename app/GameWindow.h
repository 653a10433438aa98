#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SdlPainter.h"
#include "app/TextCache.h"
#include "frontend/ArtBook.h"
#include "frontend/Letterbox.h"
#include "frontend/SceneDrawer.h"

namespace eng {
class World;
}

namespace app {

// The game's window and everything that draws into it: the renderer (paced by vsync; where there is no
// GPU, SDL's software renderer drawing straight into the window's pixels), the letterbox
// that fits the portrait frame into the drawable's pixels (so high-density displays get full
// resolution), the text cache, the painter, the art and the scene drawer. It can also draw into an
// off-screen picture of a fixed size, for screenshots.
class GameWindow {
 public:
  // How to open the window.
  struct Options {
    int width = 0;  // window size in screen points; 0: fit the display
    int height = 0;
    bool hidden = false;
    bool showOnFirstFrame = false;  // stay hidden until the first frame is drawn, then appear with it
    int offscreenWidth = 0;         // when set, draw into an off-screen picture of this size
    int offscreenHeight = 0;
    bool software = false;  // draw with SDL's software renderer straight into the window (no GPU here)
  };

  // Opens the window; null with error set when that fails (SDL's video must be initialised).
  static std::unique_ptr<GameWindow> open(const Options& options, std::string& error);
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;
  ~GameWindow();

  // Draws w at time seconds and shows it (the window appears with it when it waited for its first frame).
  void render(eng::World& w, double time);
  // The reference-frame point under window point (x, y), as mouse events give it.
  frontend::PaintPoint pointToReference(int x, int y) const;
  // The reference-frame point under a touch at (nx, ny), each from 0 to 1 across the window.
  frontend::PaintPoint touchToReference(float nx, float ny) const;
  // Refits the frame after the window changed size.
  void refit();
  // Reads the last drawn picture as rows of RGBA bytes, top row first.
  std::optional<std::vector<uint8_t>> readPixels(int& width, int& height);
  // Turns the drawing's layer and sprites on or off (off: every frame drawn afresh, shape by shape).
  void setCaching(bool on) { drawer_.setCaching(on); }
  // The scene drawer, for what it tells of its drawing.
  const frontend::SceneDrawer& drawer() const { return drawer_; }
  // The art, for its log of unknown keys.
  frontend::ArtBook& art() { return art_; }
  // The window's size in screen points.
  void windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }
  // The drawable's size in pixels.
  void pixelSize(int& w, int& h) const { w = box_.pixelWidth(), h = box_.pixelHeight(); }
  // The name of SDL's renderer in use ("software", "opengl", ...).
  std::string rendererName() const;

 private:
  GameWindow() = default;
  bool create(const Options& options, std::string& error);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* offscreen_ = nullptr;
  bool waitsForFrame_ = false;  // hidden until the first frame is drawn
  bool startedText_ = false;
  frontend::Letterbox box_;
  std::unique_ptr<TextCache> texts_;
  std::unique_ptr<SdlPainter> painter_;
  frontend::ArtBook art_;
  frontend::SceneDrawer drawer_{art_};
};

}  // namespace app
