#include "app/GameWindow.h"

#include <algorithm>

#include "app/FontLocator.h"
#include "frontend/Palette.h"
#include "platform/World.h"

namespace app {

namespace {
// A window as large as fits comfortably on the display, in the frame's proportions.
void fitDisplay(int& w, int& h) {
  SDL_Rect usable{0, 0, 720, 1280};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 720, 1280};
  h = std::min(1280, static_cast<int>(usable.h * 0.92f));
  w = h * 720 / 1280;
  if (w > usable.w) {
    w = usable.w;
    h = w * 1280 / 720;
  }
}
}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const Options& options, std::string& error) {
  std::unique_ptr<GameWindow> window(new GameWindow());
  if (!window->create(options, error)) return nullptr;
  return window;
}

bool GameWindow::create(const Options& options, std::string& error) {
  auto faces = FontLocator::find();
  if (!faces) {
    error = FontLocator::missingMessage();
    return false;
  }
  // The text renderer counts its starts, so each window starts it and stops it once.
  if (TTF_Init() != 0) {
    error = std::string("cannot start the text renderer: ") + TTF_GetError();
    return false;
  }
  startedText_ = true;
  int w = options.width, h = options.height;
  if (w <= 0 || h <= 0) fitDisplay(w, h);
  if (options.software) {
    // Without this SDL would still back the window with an OpenGL texture, which costs what the
    // software renderer saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  // SDL on X11 reports a gain of focus late (a moment after it comes, and only when it next looks at
  // the display's events) and drops a press that follows that report within a few milliseconds. With
  // a loop that sleeps until input, the report can come with the very press that wakes it: let such
  // presses through, as they are whenever the report comes earlier.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A window shown before it has a picture stays black until the first frame: it appears with it instead.
  waitsForFrame_ = options.showOnFirstFrame && !options.hidden;
  const bool hidden = options.hidden || waitsForFrame_;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (hidden ? SDL_WINDOW_HIDDEN : 0);
  window_ = SDL_CreateWindow("Ludo & Snakes", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  if (options.offscreenWidth > 0 && options.offscreenHeight > 0) {
    offscreen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                   options.offscreenWidth, options.offscreenHeight);
    if (!offscreen_) {
      error = std::string("cannot draw off screen: ") + SDL_GetError();
      return false;
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  texts_ = std::make_unique<TextCache>(renderer_, faces->regular, faces->bold);
  painter_ = std::make_unique<SdlPainter>(renderer_, box_, *texts_);
  painter_->setKeepsFrames(offscreen_ != nullptr || rendererName() == "software");
  refit();
  return true;
}

GameWindow::~GameWindow() {
  painter_.reset();
  texts_.reset();
  if (offscreen_) SDL_DestroyTexture(offscreen_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (startedText_) TTF_Quit();
}

void GameWindow::refit() {
  int w = 0, h = 0;
  if (offscreen_) {
    SDL_QueryTexture(offscreen_, nullptr, nullptr, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  box_.fit(w, h);
  if (painter_) painter_->forgetLayer();
}

void GameWindow::render(eng::World& w, double time) {
  if (offscreen_) SDL_SetRenderTarget(renderer_, offscreen_);
  texts_->nextFrame();
  drawer_.draw(w, *painter_, time);
  if (waitsForFrame_) {
    waitsForFrame_ = false;
    SDL_ShowWindow(window_);
  }
  if (!offscreen_) SDL_RenderPresent(renderer_);
}

std::string GameWindow::rendererName() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "";
}

frontend::PaintPoint GameWindow::pointToReference(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  return box_.toReference(x * static_cast<float>(box_.pixelWidth()) / std::max(ww, 1),
                          y * static_cast<float>(box_.pixelHeight()) / std::max(wh, 1));
}

frontend::PaintPoint GameWindow::touchToReference(float nx, float ny) const {
  return box_.toReference(nx * box_.pixelWidth(), ny * box_.pixelHeight());
}

std::optional<std::vector<uint8_t>> GameWindow::readPixels(int& width, int& height) {
  width = box_.pixelWidth();
  height = box_.pixelHeight();
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0)
    return std::nullopt;
  return rgba;
}

}  // namespace app
