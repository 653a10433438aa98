/*
 * Turns shapes, text, sprites and the retained layer, given in reference-frame units, into calls
 * on the page's 2D canvas. The methods work out pixels through the letterbox and hand plain
 * numbers to the EM_JS functions, which draw on the current context, ctx; clipping and the layer
 * copy go straight to the main one. Starting a frame, a layer or a sprite switches ctx, so a begun
 * layer or sprite needs its end before other drawing goes on. Colour and font are state of the
 * context, so they are set before the fill, measurement or text that relies on them.
 */
#include "web/CanvasPainter.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <functional>

// The page side of the painter. Every call takes canvas pixels; the context is the page's main canvas
// or, between beginLayer and endLayer, the layer canvas. Styles are cached by packed colour, so a
// frame builds no colour strings once its colours have been seen.
// clang-format off
EM_JS(void, canvas_begin_frame, (), {
  const g = Module.ludoCanvas;
  g.ctx = g.main;
});
EM_JS(void, canvas_style, (unsigned rgba), {
  const g = Module.ludoCanvas;
  let s = g.styles.get(rgba);
  if (s === undefined) {
    // A wasm integer reaches the script signed, so red needs the unsigned shift: with >> a red of
    // 128 or more would come out negative. 0xFF800080 gives red 255, green 128, blue 0 and alpha
    // 128 / 255, about 0.5.
    s = 'rgba(' + (rgba >>> 24) + ',' + ((rgba >>> 16) & 255) + ',' + ((rgba >>> 8) & 255) + ',' +
        ((rgba & 255) / 255) + ')';
    g.styles.set(rgba, s);
  }
  g.ctx.fillStyle = s;
  g.ctx.strokeStyle = s;
});
EM_JS(void, canvas_fill_rect, (float x, float y, float w, float h), {
  Module.ludoCanvas.ctx.fillRect(x, y, w, h);
});
EM_JS(void, canvas_fill_rounded, (float x, float y, float w, float h, float r), {
  const c = Module.ludoCanvas.ctx;
  c.beginPath();
  c.moveTo(x + r, y);
  c.arcTo(x + w, y, x + w, y + h, r);
  c.arcTo(x + w, y + h, x, y + h, r);
  c.arcTo(x, y + h, x, y, r);
  c.arcTo(x, y, x + w, y, r);
  c.closePath();
  c.fill();
});
EM_JS(void, canvas_fill_circle, (float x, float y, float r), {
  const c = Module.ludoCanvas.ctx;
  c.beginPath();
  c.arc(x, y, r, 0, 2 * Math.PI);
  c.fill();
});
EM_JS(void, canvas_stroke_circle, (float x, float y, float r, float w), {
  const c = Module.ludoCanvas.ctx;
  c.lineWidth = w;
  c.beginPath();
  c.arc(x, y, r, 0, 2 * Math.PI);
  c.stroke();
});
// xy is a byte address, so xy >> 2 is its index among the heap's floats. The subarray is a view
// and not a copy, which is enough because it is read before the call returns. n counts points,
// each two floats.
EM_JS(void, canvas_fill_polygon, (const float* xy, int n), {
  const c = Module.ludoCanvas.ctx;
  const p = HEAPF32.subarray(xy >> 2, (xy >> 2) + 2 * n);
  c.beginPath();
  c.moveTo(p[0], p[1]);
  for (let i = 1; i < n; ++i) c.lineTo(p[2 * i], p[2 * i + 1]);
  c.closePath();
  c.fill();
});
EM_JS(void, canvas_line, (float ax, float ay, float bx, float by, float w), {
  const c = Module.ludoCanvas.ctx;
  c.lineWidth = w;
  c.lineCap = 'butt';
  c.beginPath();
  c.moveTo(ax, ay);
  c.lineTo(bx, by);
  c.stroke();
});
// Compares with the font of the current context, since the main, layer and sprite canvases each
// hold their own. px comes first as a whole number, so equal sizes give equal strings.
EM_JS(void, canvas_font, (int px, int bold), {
  const g = Module.ludoCanvas;
  const f = (bold ? "bold " : "") + px + "px " + g.face;
  if (g.ctx.font !== f) g.ctx.font = f;
});
EM_JS(float, canvas_measure, (const char* s), {
  return Module.ludoCanvas.ctx.measureText(UTF8ToString(s)).width;
});
EM_JS(void, canvas_text, (const char* s, float x, float y, int align), {
  const c = Module.ludoCanvas.ctx;
  c.textAlign = align === 0 ? 'left' : (align === 2 ? 'right' : 'center');
  c.textBaseline = 'middle';
  c.fillText(UTF8ToString(s), x, y);
});
// Makes a new layer canvas only when there is none or the size differs. On 0 the current context
// is left as it was, so the caller must not call canvas_end_layer's drawing steps as if a layer
// had begun.
EM_JS(int, canvas_begin_layer, (int w, int h), {
  const g = Module.ludoCanvas;
  if (!g.layer || g.layer.width !== w || g.layer.height !== h) {
    g.layer = document.createElement('canvas');
    g.layer.width = w;
    g.layer.height = h;
    // The layer is opaque, so copying it covers what the main canvas held before.
    g.layerCtx = g.layer.getContext('2d', {alpha: false});
  }
  if (!g.layerCtx) return 0;
  g.ctx = g.layerCtx;
  ++g.layersDrawn;
  return 1;
});
EM_JS(void, canvas_end_layer, (), {
  const g = Module.ludoCanvas;
  g.ctx = g.main;
});
// There is one slot, outside, for the context to return to, so sprites cannot nest; drawSprite
// keeps to this with inSprite_. The slot may hold the layer's context as well as the main one.
EM_JS(void, canvas_begin_sprite, (int id, int w, int h), {
  const g = Module.ludoCanvas;
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  g.sprites[id] = c;
  g.outside = g.ctx;
  g.ctx = c.getContext('2d');
});
EM_JS(void, canvas_end_sprite, (), {
  const g = Module.ludoCanvas;
  g.ctx = g.outside;
});
EM_JS(void, canvas_draw_sprite, (int id, int x, int y), {
  const g = Module.ludoCanvas;
  g.ctx.drawImage(g.sprites[id], x, y);
});
// Saves the main context's state, so each clip needs one canvas_unclip; without it the clip would
// stay and narrow further with the next one.
EM_JS(void, canvas_clip, (float x, float y, float w, float h), {
  const c = Module.ludoCanvas.main;
  c.save();
  c.beginPath();
  c.rect(x, y, w, h);
  c.clip();
});
EM_JS(void, canvas_unclip, (), {
  Module.ludoCanvas.main.restore();
});
EM_JS(void, canvas_forget_sprites, (), {
  Module.ludoCanvas.sprites = [];
});
// Returns 0 when the layer no longer fits the canvas size, rather than copying a picture of the
// wrong size.
EM_JS(int, canvas_draw_layer, (int w, int h), {
  const g = Module.ludoCanvas;
  if (!g.layer || g.layer.width !== w || g.layer.height !== h) return 0;
  g.main.drawImage(g.layer, 0, 0);
  return 1;
});
// clang-format on

namespace web {

namespace {
// Past this many kept sprites they are all dropped and drawn again as they are needed.
constexpr size_t kMostSprites = 1024;
// A sprite larger than this many pixels is drawn directly.
constexpr int kLargestSprite = 1 << 20;
}  // namespace

// Red sits in the top byte and alpha in the lowest: {12, 12, 16, 255} packs to 0x0C0C10FF.
unsigned CanvasPainter::packed(eng::Color c) {
  return (static_cast<unsigned>(c.r) << 24) | (static_cast<unsigned>(c.g) << 16) |
         (static_cast<unsigned>(c.b) << 8) | c.a;
}

void CanvasPainter::clear(eng::Color c) {
  // The layer was painted over the old background, so a new colour makes it useless. This also
  // drops frameDrawn_, which clear() does not set again.
  if (!(c == background_)) forgetLayer();
  background_ = c;
  canvas_begin_frame();
  paintBackground();
}

// The flag is set after clear(), which may have reset it on a change of colour.
void CanvasPainter::clearFrame(eng::Color c) {
  clear(c);
  frameDrawn_ = true;
}

// Clips the main canvas to r without clearing it, so the old pixels stay until they are painted
// over. Reference y grows upwards and canvas y downwards, hence cy + h / 2 for the top. Edges at
// 10.4 and 20.2 give a clip from 9 to 22.
void CanvasPainter::beginDamage(const frontend::PaintRect& r) {
  // Whole pixels around the area, one more on each side for the edges' smoothing.
  const float left = std::floor(pixelX(r.cx - r.w / 2)) - 1, top = std::floor(pixelY(r.cy + r.h / 2)) - 1;
  const float right = std::ceil(pixelX(r.cx + r.w / 2)) + 1, bottom = std::ceil(pixelY(r.cy - r.h / 2)) + 1;
  canvas_begin_frame();
  canvas_clip(left, top, right - left, bottom - top);
}

void CanvasPainter::endDamage() {
  canvas_unclip();
}

// The bars' colour covers the whole surface first and the frame's rectangle then goes over it, so
// the order matters.
void CanvasPainter::paintBackground() {
  const eng::Color c = background_;
  canvas_style(packed({12, 12, 16, 255}));
  canvas_fill_rect(0, 0, static_cast<float>(box_.pixelWidth()), static_cast<float>(box_.pixelHeight()));
  canvas_style(packed(c));
  canvas_fill_rect(box_.left(), box_.top(), box_.width(), box_.height());
}

void CanvasPainter::fillRect(const frontend::PaintRect& r, eng::Color c) {
  const float s = box_.scale();
  canvas_style(packed(c));
  canvas_fill_rect(pixelX(r.cx) - r.w * s / 2, pixelY(r.cy) - r.h * s / 2, r.w * s, r.h * s);
}

void CanvasPainter::fillRoundedRect(const frontend::PaintRect& r, float radius, eng::Color c) {
  const float s = box_.scale();
  const float w = r.w * s, h = r.h * s;
  // A radius over half the shorter side would make the corner arcs overlap: for 20 by 10 pixels a
  // radius of 8 becomes 5.
  const float rad = std::clamp(radius * s, 0.0f, std::min(w, h) / 2);
  canvas_style(packed(c));
  canvas_fill_rounded(pixelX(r.cx) - w / 2, pixelY(r.cy) - h / 2, w, h, rad);
}

void CanvasPainter::fillCircle(frontend::PaintPoint centre, float radius, eng::Color c) {
  // The canvas throws on a negative arc radius, and a zero one has nothing to fill.
  if (radius <= 0) return;
  canvas_style(packed(c));
  canvas_fill_circle(pixelX(centre.x), pixelY(centre.y), radius * box_.scale());
}

void CanvasPainter::strokeCircle(frontend::PaintPoint centre, float radius, float width, eng::Color c) {
  // The canvas ignores a line width of zero or less and keeps the previous one, so such a ring
  // would appear at some earlier width.
  if (radius <= 0 || width <= 0) return;
  canvas_style(packed(c));
  canvas_stroke_circle(pixelX(centre.x), pixelY(centre.y), radius * box_.scale(), width * box_.scale());
}

void CanvasPainter::fillPolygon(const std::vector<frontend::PaintPoint>& points, eng::Color c) {
  if (points.size() < 3) return;
  // The buffer is kept between calls, so its memory is reused; it holds x and y in turn.
  pixels_.clear();
  for (const frontend::PaintPoint& p : points) {
    pixels_.push_back(pixelX(p.x));
    pixels_.push_back(pixelY(p.y));
  }
  canvas_style(packed(c));
  canvas_fill_polygon(pixels_.data(), static_cast<int>(points.size()));
}

void CanvasPainter::line(frontend::PaintPoint a, frontend::PaintPoint b, float width, eng::Color c) {
  float w = width * box_.scale();
  // A line thinner than a pixel is drawn one pixel wide and as much fainter.
  if (w < 1) {
    c.a = static_cast<uint8_t>(c.a * std::max(w, 0.0f));
    w = 1;
  }
  canvas_style(packed(c));
  canvas_line(pixelX(a.x), pixelY(a.y), pixelX(b.x), pixelY(b.y), w);
}

void CanvasPainter::text(const std::string& s, const frontend::PaintRect& box, float size, eng::Color c,
                         eng::TextAlign align, bool bold) {
  if (s.empty()) return;
  int px = static_cast<int>(std::lround(size * box_.scale()));
  if (px <= 0) return;
  const float boxWidth = box.w * box_.scale();
  canvas_font(px, bold);
  // A box without width sets no limit, so the text keeps its full size.
  if (boxWidth > 0) {
    const float wide = canvas_measure(s.c_str());
    if (wide > boxWidth) {
      // Shrinks in proportion and rounds down: 40 pixels measuring 400 in a box of 300 become 30.
      // The font has to be set again, since the measurement used the larger one.
      px = std::max(1, static_cast<int>(px * boxWidth / wide));
      canvas_font(px, bold);
    }
  }
  float x = pixelX(box.cx);
  // The canvas aligns the text about x, so x moves from the box's centre to the edge the text
  // starts or ends at.
  if (align == eng::TextAlign::Left) x -= boxWidth / 2;
  if (align == eng::TextAlign::Right) x += boxWidth / 2;
  canvas_style(packed(c));
  canvas_text(s.c_str(), std::round(x), std::round(pixelY(box.cy)), static_cast<int>(align));
}

float CanvasPainter::textWidth(const std::string& s, float size, bool bold) {
  if (s.empty() || size <= 0) return 0;
  // Measured at the size it is drawn at, so the answer matches what text() will fit.
  const float scale = box_.scale();
  const int px = std::max(1, static_cast<int>(std::lround(size * scale)));
  canvas_font(px, bold);
  // The last factor takes out the rounding of px. Size 25 at scale 0.5 is 12.5 pixels, measured at
  // 13; a width of 130 gives 260 units, times 12.5 / 13 is 250.
  return canvas_measure(s.c_str()) / scale * (size * scale / px);
}

bool CanvasPainter::beginLayer() {
  if (!canvas_begin_layer(box_.pixelWidth(), box_.pixelHeight())) return false;
  // Stays false until endLayer(), so a half-painted layer is not copied by drawLayer().
  layerDrawn_ = false;
  paintBackground();
  return true;
}

void CanvasPainter::endLayer() {
  canvas_end_layer();
  // Set before drawLayer(), which refuses to copy while it is false.
  layerDrawn_ = true;
  drawLayer();
}

// Copies the picture kept under key, or makes it first by running paint on a small canvas. On a
// hit paint is not called, so whatever changes the look must change the key too.
void CanvasPainter::drawSprite(uint64_t key, const frontend::PaintRect& box,
                               const std::function<void()>& paint) {
  // Inside another sprite the shapes go straight into that sprite's canvas, still under its shift.
  if (inSprite_) return paint();
  // Ids are the map's size at the time of making, so the map and the page's list must be emptied
  // together. A new scale drops the sprites because their pictures have the old pixel size.
  if (spriteScale_ != box_.scale() || sprites_.size() >= kMostSprites) {
    canvas_forget_sprites();
    sprites_.clear();
    spriteScale_ = box_.scale();
  }
  // Copies land on whole canvas pixels, at most half a pixel from where the shapes would have been
  // drawn: at a phone's density too little to see, and one picture per look is made only once.
  const float left = pixelX(box.cx - box.w / 2), top = pixelY(box.cy + box.h / 2);
  auto found = sprites_.find(key);
  if (found == sprites_.end()) {
    const int x0 = static_cast<int>(std::floor(left)), y0 = static_cast<int>(std::floor(top));
    const int w = static_cast<int>(std::ceil(pixelX(box.cx + box.w / 2))) - x0;
    const int h = static_cast<int>(std::ceil(pixelY(box.cy - box.h / 2))) - y0;
    // Empty and very large boxes are painted in place and not kept.
    if (w <= 0 || h <= 0 || w * h > kLargestSprite) return paint();
    // A left edge at 100.3 gives x0 100 and fracX 0.3. A later copy at 140.9 lands on round(140.6)
    // = 141, while the first lands exactly on x0.
    Sprite made{static_cast<int>(sprites_.size()), left - static_cast<float>(x0),
                top - static_cast<float>(y0)};
    canvas_begin_sprite(made.id, w, h);
    inSprite_ = true;
    // From here pixelX and pixelY give the sprite's own pixels, x0 becoming 0. The corner and size
    // had to be worked out before this, and the shift must be back at zero before anything is
    // drawn outside.
    shiftX_ = static_cast<float>(x0), shiftY_ = static_cast<float>(y0);
    paint();
    shiftX_ = shiftY_ = 0;
    inSprite_ = false;
    canvas_end_sprite();
    found = sprites_.emplace(key, made).first;
  }
  const Sprite& sprite = found->second;
  canvas_draw_sprite(sprite.id, static_cast<int>(std::lround(left - sprite.fracX)),
                     static_cast<int>(std::lround(top - sprite.fracY)));
}

// False tells the caller that there is no finished layer of the present size and nothing was
// copied.
bool CanvasPainter::drawLayer() {
  if (!layerDrawn_) return false;
  return canvas_draw_layer(box_.pixelWidth(), box_.pixelHeight()) != 0;
}

}  // namespace web
