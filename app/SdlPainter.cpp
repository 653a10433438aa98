/*
 * Turns shapes and text given in the game's coordinates into SDL draw calls, with soft edges made
 * by a thin rim of triangles fading to transparent. Each position goes through the letterbox,
 * which scales it and flips y, since paint coordinates grow upwards and pixels downwards. Two
 * stores save repeated work: small pictures kept as sprites and one full-size layer, both filled
 * by pointing the renderer at a texture for a while. The shift, clip, render target and blend mode
 * are shared state, so whatever redirects drawing has to put them back before ordinary drawing
 * goes on.
 */
#include "app/SdlPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace app {

namespace {
constexpr float kFeather = 1.0f;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

SDL_Color sdl(eng::Color c, uint8_t alpha) {
  return SDL_Color{c.r, c.g, c.b, alpha};
}

// A vector of almost no length gives zero instead of a division by zero, so repeated points in an
// outline add no direction of their own.
SDL_FPoint normalised(float x, float y) {
  float len = std::sqrt(x * x + y * y);
  return len > 1e-6f ? SDL_FPoint{x / len, y / len} : SDL_FPoint{0, 0};
}

// Past this many kept sprites (a long run through many screens and sizes) they are all dropped and
// drawn again as they are needed.
constexpr size_t kMostSprites = 1024;
// A sprite larger than this many pixels is drawn directly.
constexpr int kLargestSprite = 1 << 20;
// Sub-pixel places of a sprite's corner along each axis.
constexpr float kPhases = 4;
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, const frontend::Letterbox& box, TextCache& texts)
    : renderer_(renderer), box_(box), texts_(texts) {}

// The textures belong to the painter but the renderer doesn't; SDL frees a renderer's textures
// along with it, so the painter has to go first.
SdlPainter::~SdlPainter() {
  forgetSprites();
  if (layer_) SDL_DestroyTexture(layer_);
}

void SdlPainter::forgetSprites() {
  for (auto& [key, sprite] : sprites_) SDL_DestroyTexture(sprite.texture);
  sprites_.clear();
}

// Copies the picture kept under key, or makes it on first use by running paint. The key must stand
// for everything that changes the look apart from scale and sub-pixel place, and paint must stay
// inside box, because the kept texture is no larger. When no sprite can be made, paint draws
// straight to the current target.
void SdlPainter::drawSprite(uint64_t key, const frontend::PaintRect& box,
                            const std::function<void()>& paint) {
  if (inSprite_) return paint();
  // The scale is baked into the pixels but isn't part of the key, so a new scale makes every kept
  // sprite useless.
  if (spriteScale_ != box_.scale() || sprites_.size() >= kMostSprites) {
    forgetSprites();
    spriteScale_ = box_.scale();
  }
  // A picture is kept for each quarter of a pixel its corner may fall on, so that a copy is never
  // more than a quarter of a pixel away from where the shapes would have been drawn.
  const float left = box_.pixelX(box.cx - box.w / 2) - shiftX_,
              top = box_.pixelY(box.cy + box.h / 2) - shiftY_;
  // Gives 0 to 3 for the quarter the fraction falls in: a left of 10.3 gives 1 and a top of 5.8
  // gives 3, so the number mixed into the key below is 1 * 4 + 3 + 1 = 8.
  const auto quarter = [](float v) {
    return static_cast<uint64_t>(std::clamp((v - std::floor(v)) * kPhases, 0.0f, kPhases - 1.0f));
  };
  const uint64_t phased = (key ^ (quarter(left) * 4 + quarter(top) + 1)) * 1099511628211ull;
  auto found = sprites_.find(phased);
  if (found == sprites_.end()) {
    Sprite made;
    if (!makeSprite(box, paint, made)) return paint();
    found = sprites_.emplace(phased, made).first;
  }
  const Sprite& sprite = found->second;
  // Taking off the fraction the sprite was painted with leaves nearly a whole number: made at
  // 10.30 and wanted at 25.45, it goes to 25.15, rounded to 25. The copy is thus never resampled.
  const SDL_Rect dst{static_cast<int>(std::lround(left - sprite.fracX)),
                     static_cast<int>(std::lround(top - sprite.fracY)), sprite.w, sprite.h};
  SDL_RenderCopy(renderer_, sprite.texture, nullptr, &dst);
}

void SdlPainter::clearFrame(eng::Color c) {
  clear(c);
  frameDrawn_ = true;
}

// Limits drawing to the pixels around r until endDamage. The rectangle is kept in damage_ as well,
// because makeSprite has to set the clip again after changing targets.
void SdlPainter::beginDamage(const frontend::PaintRect& r) {
  // Whole pixels around the area, one more on each side for the feathered rims.
  const int left = static_cast<int>(std::floor(box_.pixelX(r.cx - r.w / 2))) - 1;
  const int top = static_cast<int>(std::floor(box_.pixelY(r.cy + r.h / 2))) - 1;
  const int right = static_cast<int>(std::ceil(box_.pixelX(r.cx + r.w / 2))) + 1;
  const int bottom = static_cast<int>(std::ceil(box_.pixelY(r.cy - r.h / 2))) + 1;
  damage_ = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
  damaged_ = true;
  SDL_RenderSetClipRect(renderer_, &damage_);
}

void SdlPainter::endDamage() {
  damaged_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Runs paint over a plain grey level and reads the current target back, so the caller must already
// have selected a target of w x h pixels. A failed read leaves pixels empty, which makeSprite
// takes as failure.
void SdlPainter::paintOver(uint8_t level, const std::function<void()>& paint, int w, int h,
                           std::vector<uint8_t>& pixels) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, level, level, level, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  paint();
  pixels.resize(static_cast<size_t>(w) * h * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
    pixels.clear();
}

// Paints the same picture over black and over white and works out each pixel's colour and alpha
// from the difference, so paint runs twice and must draw the same both times. On failure it
// returns false with no texture left behind.
bool SdlPainter::makeSprite(const frontend::PaintRect& box, const std::function<void()>& paint,
                            Sprite& made) {
  const float exactLeft = box_.pixelX(box.cx - box.w / 2), exactTop = box_.pixelY(box.cy + box.h / 2);
  const int left = static_cast<int>(std::floor(exactLeft)), top = static_cast<int>(std::floor(exactTop));
  const int w = static_cast<int>(std::ceil(box_.pixelX(box.cx + box.w / 2))) - left;
  const int h = static_cast<int>(std::ceil(box_.pixelY(box.cy - box.h / 2))) - top;
  if (w <= 0 || h <= 0 || w * h > kLargestSprite) return false;
  SDL_Texture* canvas =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!canvas) return false;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  std::vector<uint8_t> overBlack, overWhite;
  if (SDL_SetRenderTarget(renderer_, canvas) == 0) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    // While this is set, a drawSprite called from paint draws directly instead of starting another
    // sprite, and the shift moves the box's corner to the canvas's top left.
    inSprite_ = true;
    shiftX_ = static_cast<float>(left), shiftY_ = static_cast<float>(top);
    paintOver(0, paint, w, h, overBlack);
    paintOver(255, paint, w, h, overWhite);
    shiftX_ = shiftY_ = 0;
    inSprite_ = false;
  }
  SDL_SetRenderTarget(renderer_, previous);
  // A change of target forgets the clip: a frame drawn where something changed keeps to it.
  if (damaged_) SDL_RenderSetClipRect(renderer_, &damage_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_DestroyTexture(canvas);
  if (overBlack.empty() || overWhite.size() != overBlack.size()) return false;
  // Over black a pixel shows its colour times its coverage; over white that plus the white let through.
  std::vector<uint8_t>& rgba = overBlack;
  // A red of 200 at about half coverage reads 100, 0, 0 over black and 227, 127, 127 over white.
  // The mean difference is 127, so alpha is 128, and the red comes back as (100 * 255 + 64) / 128
  // = 199. Dividing by alpha is needed because SDL's blend mode multiplies by it again.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const int through =
        (overWhite[i] - rgba[i] + overWhite[i + 1] - rgba[i + 1] + overWhite[i + 2] - rgba[i + 2]) / 3;
    const int alpha = std::clamp(255 - through, 0, 255);
    for (size_t k = 0; k < 3; ++k)
      rgba[i + k] =
          alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (rgba[i + k] * 255 + alpha / 2) / alpha));
    rgba[i + 3] = static_cast<uint8_t>(alpha);
  }
  made.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!made.texture) return false;
  SDL_UpdateTexture(made.texture, nullptr, rgba.data(), w * 4);
  SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
  made.w = w, made.h = h;
  made.fracX = exactLeft - static_cast<float>(left), made.fracY = exactTop - static_cast<float>(top);
  return true;
}

// Redirects drawing into the layer, recreating it when the drawable's size has changed. Only after
// a true result may the caller draw the layer's content and call endLayer, which returns to the
// target saved here.
bool SdlPainter::beginLayer() {
  int w = 0, h = 0;
  if (layer_) SDL_QueryTexture(layer_, nullptr, nullptr, &w, &h);
  if (!layer_ || w != box_.pixelWidth() || h != box_.pixelHeight()) {
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET,
                               box_.pixelWidth(), box_.pixelHeight());
    if (!layer_) return false;
    // The layer starts as the frame's clear and covers the whole drawable, so its copy replaces
    // everything under it: no blending, which the software renderer would do pixel by pixel.
    SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
  }
  target_ = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, layer_) != 0) return false;
  clear(background_);
  // Cleared until endLayer, so that drawLayer refuses a half-drawn layer.
  layerDrawn_ = false;
  return true;
}

void SdlPainter::endLayer() {
  SDL_SetRenderTarget(renderer_, target_);
  layerDrawn_ = true;
  drawLayer();
}

// False means nothing was copied and the caller has to draw the content itself: there is no
// finished layer, its size no longer fits the drawable, or the copy failed.
bool SdlPainter::drawLayer() {
  int w = 0, h = 0;
  if (!layer_ || !layerDrawn_) return false;
  SDL_QueryTexture(layer_, nullptr, nullptr, &w, &h);
  if (w != box_.pixelWidth() || h != box_.pixelHeight()) return false;
  return SDL_RenderCopy(renderer_, layer_, nullptr, nullptr) == 0;
}

SDL_FPoint SdlPainter::toPixel(frontend::PaintPoint p) const {
  return {box_.pixelX(p.x) - shiftX_, box_.pixelY(p.y) - shiftY_};
}

// Larger circles get more sides, within limits: a radius of 10 pixels gives 14, 100 gives 68, and
// from 200 on it stays at 128.
int SdlPainter::segmentsFor(float r) {
  return std::clamp(static_cast<int>(r * 0.6f) + 8, 12, 128);
}

// Fills the whole target with the dark bar colour, then the letterbox's frame with c. Blending is
// off so that c replaces the bars even when translucent, and is turned on again at the end because
// fillRect relies on it.
void SdlPainter::clear(eng::Color c) {
  if (c.r != background_.r || c.g != background_.g || c.b != background_.b || c.a != background_.a)
    forgetLayer();
  background_ = c;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 12, 12, 16, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_FRect frame{box_.left(), box_.top(), box_.width(), box_.height()};
  SDL_RenderFillRectF(renderer_, &frame);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Fills an outline given in pixels, in either direction of travel. It must be convex, since the
// inside is a fan of triangles from the first point. The first n vertices are solid and the next n
// are their transparent partners pushed outwards.
void SdlPainter::convexPixels(const std::vector<SDL_FPoint>& p, eng::Color c) {
  const int n = static_cast<int>(p.size());
  if (n < 3 || c.a == 0) return;
  float area = 0;
  for (int i = 0; i < n; ++i) area += p[i].x * p[(i + 1) % n].y - p[(i + 1) % n].x * p[i].y;
  // The sign of the area tells the direction of travel and keeps the normals pointing outwards.
  // For the square (0,0), (10,0), (10,10), (0,10) the sum is 200, so the sign is 1 and the first
  // corner's rim point lands near (-0.7, -0.7).
  const float sign = area >= 0 ? 1.0f : -1.0f;
  vertices_.clear();
  indices_.clear();
  for (int i = 0; i < n; ++i) vertices_.push_back({p[i], sdl(c, c.a), {0, 0}});
  for (int i = 0; i < n; ++i) {
    const SDL_FPoint& prev = p[(i + n - 1) % n];
    const SDL_FPoint& next = p[(i + 1) % n];
    SDL_FPoint n1 = normalised(sign * (p[i].y - prev.y), -sign * (p[i].x - prev.x));
    SDL_FPoint n2 = normalised(sign * (next.y - p[i].y), -sign * (next.x - p[i].x));
    SDL_FPoint out = normalised(n1.x + n2.x, n1.y + n2.y);
    vertices_.push_back({{p[i].x + out.x * kFeather, p[i].y + out.y * kFeather}, sdl(c, 0), {0, 0}});
  }
  for (int i = 1; i + 1 < n; ++i) indices_.insert(indices_.end(), {0, i, i + 1});
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    indices_.insert(indices_.end(), {i, j, n + i, n + i, j, n + j});
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

void SdlPainter::fillRect(const frontend::PaintRect& r, eng::Color c) {
  // Whole pixels, the ones whose centres the rectangle covers: the software renderer would otherwise
  // cut the position and the size down apart, leaving a seam between rectangles that meet.
  const float left = std::round(box_.pixelX(r.cx - r.w / 2) - shiftX_);
  const float right = std::round(box_.pixelX(r.cx + r.w / 2) - shiftX_);
  const float top = std::round(box_.pixelY(r.cy + r.h / 2) - shiftY_);
  const float bottom = std::round(box_.pixelY(r.cy - r.h / 2) - shiftY_);
  SDL_FRect rect{left, top, right - left, bottom - top};
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(renderer_, &rect);
}

void SdlPainter::fillRoundedRect(const frontend::PaintRect& r, float radius, eng::Color c) {
  const float s = box_.scale();
  SDL_FPoint centre = toPixel({r.cx, r.cy});
  const float hw = r.w * s / 2, hh = r.h * s / 2;
  // Limited to half the shorter side, where the shape becomes a capsule; a larger radius would
  // make the corner arcs cross and the outline no longer convex.
  const float rad = std::clamp(radius * s, 0.0f, std::min(hw, hh));
  const int perCorner = std::max(2, segmentsFor(rad) / 4);
  const SDL_FPoint corners[4] = {{centre.x + hw - rad, centre.y - hh + rad},
                                 {centre.x - hw + rad, centre.y - hh + rad},
                                 {centre.x - hw + rad, centre.y + hh - rad},
                                 {centre.x + hw - rad, centre.y + hh - rad}};
  std::vector<SDL_FPoint> outline;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= perCorner; ++i) {
      // Quarter turns run from the right-hand side over the top, matching the order of corners, so
      // the four arcs join into one outline.
      float a = (k + static_cast<float>(i) / perCorner) * kTau / 4;
      outline.push_back({corners[k].x + rad * std::cos(a), corners[k].y - rad * std::sin(a)});
    }
  convexPixels(outline, c);
}

void SdlPainter::fillCircle(frontend::PaintPoint centre, float radius, eng::Color c) {
  const float r = radius * box_.scale();
  if (r <= 0) return;
  SDL_FPoint p = toPixel(centre);
  const int n = segmentsFor(r);
  std::vector<SDL_FPoint> outline;
  for (int i = 0; i < n; ++i) {
    float a = kTau * static_cast<float>(i) / n;
    outline.push_back({p.x + r * std::cos(a), p.y + r * std::sin(a)});
  }
  convexPixels(outline, c);
}

void SdlPainter::strokeCircle(frontend::PaintPoint centre, float radius, float width, eng::Color c) {
  const float s = box_.scale();
  SDL_FPoint p = toPixel(centre);
  // Four rings from the inside out, with only the middle two opaque: at scale 1 a radius of 10 and
  // a width of 4 give 7, 8, 12 and 13. The inner ones stop at 0 when the stroke is wider than the
  // circle.
  const float radii[4] = {std::max(0.0f, (radius - width / 2) * s - kFeather),
                          std::max(0.0f, (radius - width / 2) * s), (radius + width / 2) * s,
                          (radius + width / 2) * s + kFeather};
  const uint8_t alphas[4] = {0, c.a, c.a, 0};
  const int n = segmentsFor(radii[3]);
  vertices_.clear();
  indices_.clear();
  for (int i = 0; i < n; ++i) {
    float a = kTau * static_cast<float>(i) / n;
    for (int k = 0; k < 4; ++k)
      vertices_.push_back(
          {{p.x + radii[k] * std::cos(a), p.y + radii[k] * std::sin(a)}, sdl(c, alphas[k]), {0, 0}});
  }
  for (int i = 0; i < n; ++i) {
    int a = 4 * i, b = 4 * ((i + 1) % n);
    // Each of the three bands between rings takes two triangles per segment, and the modulo above
    // joins the last segment to the first.
    for (int k = 0; k < 3; ++k)
      indices_.insert(indices_.end(), {a + k, b + k, a + k + 1, a + k + 1, b + k, b + k + 1});
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
}

void SdlPainter::fillPolygon(const std::vector<frontend::PaintPoint>& points, eng::Color c) {
  std::vector<SDL_FPoint> pixels;
  pixels.reserve(points.size());
  for (const frontend::PaintPoint& p : points) pixels.push_back(toPixel(p));
  convexPixels(pixels, c);
}

void SdlPainter::line(frontend::PaintPoint a, frontend::PaintPoint b, float width, eng::Color c) {
  SDL_FPoint pa = toPixel(a), pb = toPixel(b);
  float w = width * box_.scale();
  // A line thinner than a pixel is drawn one pixel wide but fainter: a width of 0.25 with alpha
  // 200 becomes 1 with alpha 50. Two equal ends give no direction, so nothing shows.
  if (w < 1) {
    c.a = static_cast<uint8_t>(c.a * std::max(w, 0.0f));
    w = 1;
  }
  SDL_FPoint d = normalised(pb.x - pa.x, pb.y - pa.y);
  SDL_FPoint n{-d.y * w / 2, d.x * w / 2};
  convexPixels({{pa.x + n.x, pa.y + n.y},
                {pb.x + n.x, pb.y + n.y},
                {pb.x - n.x, pb.y - n.y},
                {pa.x - n.x, pa.y - n.y}},
               c);
}

void SdlPainter::text(const std::string& s, const frontend::PaintRect& box, float size, eng::Color c,
                      eng::TextAlign align, bool bold) {
  int px = static_cast<int>(std::lround(size * box_.scale()));
  const float boxWidth = box.w * box_.scale();
  if (boxWidth > 0) {
    int wide = texts_.measure(s, px, bold);
    // Text that is too wide gets a smaller font instead of being cut: 300 pixels wide at size 30
    // in a box of 200 gives size 20. A box of no width skips this, and left or right alignment
    // then starts or ends at its centre.
    if (wide > boxWidth) px = static_cast<int>(px * boxWidth / wide);
  }
  const TextCache::Entry* e = texts_.get(s, px, bold);
  if (!e) return;
  SDL_FPoint centre = toPixel({box.cx, box.cy});
  float x = centre.x - e->width / 2.0f;
  if (align == eng::TextAlign::Left) x = centre.x - boxWidth / 2;
  if (align == eng::TextAlign::Right) x = centre.x + boxWidth / 2 - e->width;
  SDL_FRect dst{std::round(x), std::round(centre.y - e->height / 2.0f), static_cast<float>(e->width),
                static_cast<float>(e->height)};
  // The cache is asked by string, size and weight but not colour, so one texture may serve several
  // colours and needs its tint set before each copy.
  SDL_SetTextureColorMod(e->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(e->texture, c.a);
  SDL_RenderCopyF(renderer_, e->texture, nullptr, &dst);
}

// Measures at the same rounded pixel size that text starts from, then converts back to the game's
// units; the shrinking to fit a box isn't counted.
float SdlPainter::textWidth(const std::string& s, float size, bool bold) {
  int px = static_cast<int>(std::lround(size * box_.scale()));
  return box_.scale() > 0 ? texts_.measure(s, px, bold) / box_.scale() : 0;
}

}  // namespace app
