#pragma once

#include <string>
#include <vector>

#include "frontend/Painter.h"

// A painter that draws nothing and remembers every call, with the colour used and the centre of
// what was drawn, so tests can see what the art and the scene drawer asked for.
class RecordingPainter : public frontend::Painter {
 public:
  // One call.
  struct Call {
    std::string kind;  // "rect", "roundRect", "circle", "ring", "polygon", "line" or "text"
    eng::Color color;
    frontend::PaintPoint centre;
    std::string text;
    float w = 0, h = 0;
  };

  void fillRect(const frontend::PaintRect& r, eng::Color c) override {
    calls.push_back({"rect", c, {r.cx, r.cy}, "", r.w, r.h});
  }
  void fillRoundedRect(const frontend::PaintRect& r, float, eng::Color c) override {
    calls.push_back({"roundRect", c, {r.cx, r.cy}, "", r.w, r.h});
  }
  void fillCircle(frontend::PaintPoint p, float r, eng::Color c) override {
    calls.push_back({"circle", c, p, "", 2 * r, 2 * r});
  }
  void strokeCircle(frontend::PaintPoint p, float r, float, eng::Color c) override {
    calls.push_back({"ring", c, p, "", 2 * r, 2 * r});
  }
  void fillPolygon(const std::vector<frontend::PaintPoint>& points, eng::Color c) override {
    frontend::PaintPoint mid;
    for (const auto& p : points) mid = {mid.x + p.x / points.size(), mid.y + p.y / points.size()};
    calls.push_back({"polygon", c, mid, "", 0, 0});
  }
  void line(frontend::PaintPoint a, frontend::PaintPoint b, float, eng::Color c) override {
    calls.push_back({"line", c, {(a.x + b.x) / 2, (a.y + b.y) / 2}, "", 0, 0});
  }
  void text(const std::string& s, const frontend::PaintRect& box, float, eng::Color c, eng::TextAlign,
            bool) override {
    calls.push_back({"text", c, {box.cx, box.cy}, s, box.w, box.h});
  }
  float textWidth(const std::string& s, float size, bool) override {
    return static_cast<float>(s.size()) * size * 0.5f;
  }

  // The texts drawn, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.kind == "text") out.push_back(c.text);
    return out;
  }

  std::vector<Call> calls;
};
