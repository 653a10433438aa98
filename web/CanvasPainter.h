#pragma once

#include <string>
#include <vector>

#include "frontend/Letterbox.h"
#include "frontend/Painter.h"

namespace web {

// The browser backend of Painter: the page's canvas 2D context, mapping the reference frame through
// the letterbox onto the canvas's pixels. Shapes become canvas paths, text the canvas's own text in the
// page's sans-serif faces, and the retained layer a second canvas of the same size.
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

  // Forgets the retained layer (after the canvas changed size).
  void forgetLayer() { layerDrawn_ = false; }
  // Paints the bars around the frame and clears the frame to colour c (opaque).
  void clear(eng::Color c);

 private:
  // The colour as one number the page's script turns into a style (0xRRGGBBAA).
  static unsigned packed(eng::Color c);
  // Paints the bars and the frame's background on the surface being drawn.
  void paintBackground();

  const frontend::Letterbox& box_;
  std::vector<float> pixels_;
  bool layerDrawn_ = false;
  eng::Color background_{0, 0, 0, 255};  // the colour of the last clear, which the layer starts from
};

}  // namespace web
