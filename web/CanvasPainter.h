#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/Letterbox.h"
#include "frontend/Painter.h"

namespace web {

// The browser backend of Painter: the page's canvas 2D context, mapping the reference frame through
// the letterbox onto the canvas's pixels. Shapes become canvas paths, text the canvas's own text in the
// page's sans-serif faces, the retained layer a second canvas of the same size, and each sprite a
// small canvas of its own, copied with drawImage.
class CanvasPainter : public frontend::Painter {
 public:
  // A painter drawing on the page's canvas through box.
  explicit CanvasPainter(const frontend::Letterbox& box) : box_(box) {}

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
  bool keepsFrame() const override { return frameDrawn_; }
  void clearFrame(eng::Color c) override;
  void beginDamage(const frontend::PaintRect& r) override;
  void endDamage() override;

  // Forgets the retained layer and the last frame (after the canvas changed size).
  void forgetLayer() { layerDrawn_ = false, frameDrawn_ = false; }
  // Paints the bars around the frame and clears the frame to colour c (opaque).
  void clear(eng::Color c);

 private:
  // The colour as one number the page's script turns into a style (0xRRGGBBAA).
  static unsigned packed(eng::Color c);
  // Paints the bars and the frame's background on the surface being drawn.
  void paintBackground();

  // The canvas pixel of a reference-frame x or y (inside a sprite: the sprite's own pixel).
  float pixelX(float x) const { return box_.pixelX(x) - shiftX_; }
  float pixelY(float y) const { return box_.pixelY(y) - shiftY_; }

  // A kept sprite: its canvas on the page, and where its box's corner fell inside its first pixel.
  struct Sprite {
    int id = 0;
    float fracX = 0, fracY = 0;
  };

  const frontend::Letterbox& box_;
  std::unordered_map<uint64_t, Sprite> sprites_;
  float spriteScale_ = 0;
  bool inSprite_ = false;
  float shiftX_ = 0, shiftY_ = 0;
  std::vector<float> pixels_;
  bool layerDrawn_ = false;
  bool frameDrawn_ = false;              // the canvas shows the last frame, which the next may redraw in part
  eng::Color background_{0, 0, 0, 255};  // the colour of the last clear, which the layer starts from
};

}  // namespace web
