#pragma once

#include <SDL.h>

#include <vector>

#include "app/TextCache.h"
#include "frontend/Letterbox.h"
#include "frontend/Painter.h"

namespace app {

// The desktop backend of Painter: SDL's renderer, mapping the reference frame through the letterbox
// onto the drawable's pixels. Shapes are triangle meshes with a one-pixel feathered rim, so edges
// stay smooth at any pixel density; text comes from the text cache at the exact pixel size. The
// retained layer is an opaque texture of the drawable's size, copied without blending.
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

  // Forgets the retained layer (after the drawable changed or its textures were lost).
  void forgetLayer() { layerDrawn_ = false; }
  // Paints the bars around the frame and clears the frame to colour c (opaque).
  void clear(eng::Color c);

 private:
  SDL_FPoint toPixel(frontend::PaintPoint p) const;
  // Fills a convex polygon given in pixels, with a feathered rim.
  void convexPixels(const std::vector<SDL_FPoint>& points, eng::Color c);
  // Number of segments for a circle of pixel radius r.
  static int segmentsFor(float r);

  SDL_Renderer* renderer_;
  SDL_Texture* layer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  bool layerDrawn_ = false;
  eng::Color background_{0, 0, 0, 255};  // the colour of the last clear, which the layer starts from
  const frontend::Letterbox& box_;
  TextCache& texts_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace app
