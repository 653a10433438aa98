#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/TextCache.h"
#include "frontend/Letterbox.h"
#include "frontend/Painter.h"

namespace app {

// The desktop backend of Painter: SDL's renderer, mapping the reference frame through the letterbox
// onto the drawable's pixels. Shapes are triangle meshes with a one-pixel feathered rim, so edges
// stay smooth at any pixel density; text comes from the text cache at the exact pixel size. The
// retained layer is an opaque texture of the drawable's size, copied without blending. A sprite is
// drawn once over black and once over white and read back: the two pictures give each pixel's colour
// and coverage, kept as a texture that blends onto the frame exactly as the shapes would have (the
// renderer's own blending into a clear texture would darken every soft edge).
class SdlPainter : public frontend::Painter {
 public:
  // A painter drawing with renderer through box, rendering text with texts.
  SdlPainter(SDL_Renderer* renderer, const frontend::Letterbox& box, TextCache& texts);
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;
  ~SdlPainter() override;

  void fillRect(const frontend::PaintRect& r, eng::Color c) override;
  void fillRoundedRect(const frontend::PaintRect& r, float radius, eng::Color c) override;
  void fillCircle(frontend::PaintPoint centre, float radius, eng::Color c) override;
  void strokeCircle(frontend::PaintPoint centre, float radius, float width, eng::Color c) override;
  void fillPolygon(const std::vector<frontend::PaintPoint>& points, eng::Color c) override;
  void line(frontend::PaintPoint a, frontend::PaintPoint b, float width, eng::Color c) override;
  void text(const std::string& s, const frontend::PaintRect& box, float size, eng::Color c,
            eng::TextAlign align, bool bold) override;
  float textWidth(const std::string& s, float size, bool bold) override;
  bool beginLayer() override;
  void endLayer() override;
  bool drawLayer() override;
  void drawSprite(uint64_t key, const frontend::PaintRect& box, const std::function<void()>& paint) override;
  frontend::PaintRect visibleArea() const override { return box_.visibleArea(); }
  bool keepsFrame() const override { return keepsFrames_ && frameDrawn_; }
  void clearFrame(eng::Color c) override;
  void beginDamage(const frontend::PaintRect& r) override;
  void endDamage() override;

  // Whether what is drawn stays on the drawable from one frame to the next (SDL's software renderer
  // and off-screen pictures keep it; a GPU's back buffer does not).
  void setKeepsFrames(bool keeps) { keepsFrames_ = keeps; }
  // Forgets the retained layer and the last frame (after the drawable changed or its textures were lost).
  void forgetLayer() { layerDrawn_ = false, frameDrawn_ = false; }
  // Paints the bars around the frame and clears the frame to colour c (opaque).
  void clear(eng::Color c);

 private:
  SDL_FPoint toPixel(frontend::PaintPoint p) const;
  // Fills a convex polygon given in pixels, with a feathered rim.
  void convexPixels(const std::vector<SDL_FPoint>& points, eng::Color c);
  // Number of segments for a circle of pixel radius r.
  static int segmentsFor(float r);
  // A kept picture: its texture, its size in pixels, and where box's top-left corner fell inside its
  // first pixel when it was drawn.
  struct Sprite {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    float fracX = 0, fracY = 0;
  };
  // Draws paint into a new sprite covering box; false when it cannot be made.
  bool makeSprite(const frontend::PaintRect& box, const std::function<void()>& paint, Sprite& made);
  // Draws paint over an opaque grey level into the current target and reads it back into pixels.
  void paintOver(uint8_t level, const std::function<void()>& paint, int w, int h,
                 std::vector<uint8_t>& pixels);
  void forgetSprites();

  SDL_Renderer* renderer_;
  SDL_Texture* layer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  bool layerDrawn_ = false;
  eng::Color background_{0, 0, 0, 255};  // the colour of the last clear, which the layer starts from
  const frontend::Letterbox& box_;
  TextCache& texts_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::unordered_map<uint64_t, Sprite> sprites_;
  float spriteScale_ = 0;  // the pixels per unit the sprites were drawn at
  bool inSprite_ = false;
  bool keepsFrames_ = false;
  bool frameDrawn_ = false;
  bool damaged_ = false;  // drawing is clipped to damage_
  SDL_Rect damage_{};
  // While a sprite is drawn, the drawable's pixel at the sprite's top-left corner.
  float shiftX_ = 0, shiftY_ = 0;
};

}  // namespace app
