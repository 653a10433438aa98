#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Visuals.h"

namespace frontend {

// A point in the reference frame (720 x 1280 units, origin at the centre, y up).
struct PaintPoint {
  float x = 0, y = 0;
};

// An axis-aligned rectangle in the reference frame, given by its centre and its size.
struct PaintRect {
  float cx = 0, cy = 0, w = 0, h = 0;
};

// The drawing surface a front-end backend offers, in reference-frame units: filled and rounded
// rectangles, circles and rings, convex polygons, thick lines and text. The procedural art is written
// against this interface alone, so another backend (a web canvas) only has to implement these.
class Painter {
 public:
  virtual ~Painter() = default;
  // Fills an axis-aligned rectangle.
  virtual void fillRect(const PaintRect& r, eng::Color c) = 0;
  // Fills an axis-aligned rectangle whose corners are rounded by radius.
  virtual void fillRoundedRect(const PaintRect& r, float radius, eng::Color c) = 0;
  // Fills a circle.
  virtual void fillCircle(PaintPoint centre, float radius, eng::Color c) = 0;
  // Draws a ring of the given width centred on the circle of the given radius.
  virtual void strokeCircle(PaintPoint centre, float radius, float width, eng::Color c) = 0;
  // Fills a convex polygon.
  virtual void fillPolygon(const std::vector<PaintPoint>& points, eng::Color c) = 0;
  // Draws a straight line of the given width.
  virtual void line(PaintPoint a, PaintPoint b, float width, eng::Color c) = 0;
  // Draws one line of text (size in units) inside box, shrunk to fit its width.
  virtual void text(const std::string& s, const PaintRect& box, float size, eng::Color c,
                    eng::TextAlign align, bool bold) = 0;
  // The width in units that one line of text takes at size, unshrunk.
  virtual float textWidth(const std::string& s, float size, bool bold) = 0;

  // Starts drawing into the retained layer, replacing what it held; false when this painter keeps
  // no layer, and then drawing goes on directly.
  virtual bool beginLayer() { return false; }
  // Ends drawing into the retained layer and draws the layer.
  virtual void endLayer() {}
  // Draws the retained layer as it was last drawn; false when there is none.
  virtual bool drawLayer() { return false; }

  // Draws the picture kept under key into box (a rectangle that holds everything paint draws). The
  // first time, paint draws it into a picture this painter keeps at the current pixel size, and later
  // calls with the same key only copy that picture, moved to box's centre. The default keeps nothing
  // and calls paint every time.
  virtual void drawSprite(uint64_t key, const PaintRect& box, const std::function<void()>& paint) {
    (void)key;
    (void)box;
    paint();
  }
  // True when the last frame drawn is still on the drawable when the next begins, so that the next
  // may be drawn only where something changed.
  virtual bool keepsFrame() const { return false; }
  // Paints the margins and clears the frame to c, at the start of a frame drawn whole.
  virtual void clearFrame(eng::Color c) { (void)c; }
  // Until endDamage, drawing reaches only inside r (a frame drawn where something changed).
  virtual void beginDamage(const PaintRect& r) { (void)r; }
  // Drawing reaches the whole drawable again.
  virtual void endDamage() {}
  // The part of the reference frame's plane that the drawable shows: the 720 x 1280 frame and the
  // margins around it, where a backdrop goes on to the edges.
  virtual PaintRect visibleArea() const { return {0, 0, 720, 1280}; }
};

}  // namespace frontend
