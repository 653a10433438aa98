/*
 * Turns the object tree into a painted frame. draw flattens the visible objects into a list in
 * paint order, with their looks, reaches and above-the-board flags in parallel vectors matched by
 * index. The layer cache then splits that list, and changes compares it with what was shown
 * before. From this, draw paints nothing, repaints one rectangle, or paints the whole frame with
 * the settled layer first and the rest over it. Both shortcuts rely on reachOf covering whatever
 * drawObject paints, so a change to one usually needs a change to the other.
 */
#include "frontend/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "frontend/Letterbox.h"
#include "frontend/Palette.h"
#include "frontend/TextWrap.h"
#include "match/SceneManagementGame.h"
#include "platform/World.h"

namespace frontend {

namespace {
constexpr float kFieldPadding = 14;
constexpr float kBoldFrom = 26;
// How far past its box (and its art's rim, a halo around a piece) an object may still paint, in units.
constexpr float kReachMargin = 12;
// The reach of art that may paint anywhere: more than the frame.
constexpr float kEverywhere = 1e5f;
constexpr float kOffSeatOpacity = 0.45f;
// A blinking piece pulses through this many looks, each kept as a sprite of its own.
constexpr int kBlinkSteps = 32;
// Sprites bigger than this many square units are drawn afresh: copying them would cost as much.
constexpr float kLargestSprite = 360 * 360;
constexpr eng::Color kMuted{128, 128, 140, 255};

bool isLight(eng::Color c) {
  // Green weighs most and blue least; white gives 2550, while the palette's gold gives 741 + 1176
  // + 52 = 1969 and does not count as light.
  return c.r * 3 + c.g * 6 + c.b > 2000;
}

float wave(double time, double speed) {
  return static_cast<float>(std::sin(time * speed));
}

// While a dice face shakes it tumbles through the faces.
std::string shakenArt(const std::string& art, double time) {
  if (art.rfind("dice/", 0) != 0 || art.size() != 6 || art[5] < '1' || art[5] > '6') return art;
  // At time 0.5 this gives 7 % 6 + 1, the face 2; the faces change 14 times per unit of time.
  return "dice/" + std::to_string(static_cast<int>(time * 14) % 6 + 1);
}

// The step of a blinking piece's pulse at time, from 0 to kBlinkSteps - 1.
int blinkStep(double time) {
  const float phase = 0.5f + 0.5f * wave(time, 7);
  // The sine is brought to 0..1 and rounded to a whole step, so the pulse has few enough looks for
  // each to be reused as a sprite.
  return std::clamp(static_cast<int>(std::lround(phase * (kBlinkSteps - 1))), 0, kBlinkSteps - 1);
}

// At the last step the ring's outer edge lies 0.70d + 0.05d = 0.75d from the centre, a quarter of
// the side past the box. reachOf and the sprite's padding allow 0.4 of the side for it, so a
// larger halo needs larger padding there.
void drawHalo(const Pen& pen, float d, int step) {
  const float glow = static_cast<float>(step) / (kBlinkSteps - 1);
  pen.circle(0, 0, d * (0.6f + 0.14f * glow),
             Palette::alpha(Palette::kGold, static_cast<uint8_t>(70 + 80 * glow)));
  pen.ring(0, 0, d * (0.58f + 0.12f * glow), d * 0.1f, {255, 140, 0, static_cast<uint8_t>(180 + 75 * glow)});
}
}  // namespace

bool SceneDrawer::animates(const eng::Object& o) {
  return o.animator && o.animator->enabled && (o.animator->getBool("Shake") || o.animator->getBool("Blink"));
}

// The result is the name of the object that gets the turn glow, or empty when no controller is
// found or no turn is set; callers test for empty before comparing names.
std::string SceneDrawer::panelOnTurn(const eng::World& w) {
  const eng::Object* holder = w.find("SceneManagement");
  const SceneManagementGame* controller = holder ? holder->getComponent<SceneManagementGame>() : nullptr;
  if (!controller || controller->IsTurnOf.empty()) return "";
  return controller->IsTurnOf + "Panel";
}

// The player-type label of a menu seat that reads "NONE" (the seat takes no part), or null.
const eng::Object* SceneDrawer::offSeatControl(const eng::Object& o) {
  if (!o.image || o.image->sprite.art != "menu/seat") return nullptr;
  const eng::Object* header = o.findChild("Header");
  const eng::Object* type = header ? header->findChild("PlayerType") : nullptr;
  return type && type->text && type->text->text == "NONE" ? type : nullptr;
}

// The art of the cell mark whose count o writes (a label on a crowded cell's colour dot), or null.
const std::string* SceneDrawer::countedMark(const eng::Object& o) {
  const eng::Object* dot = o.parent();
  if (!o.text || o.text->text.empty() || !dot || !dot->image) return nullptr;
  const std::string& art = dot->image->sprite.art;
  return art.rfind("marker/", 0) == 0 ? &art : nullptr;
}

// A vertical list of rows that nobody taps (a log such as the computer's console).
bool SceneDrawer::scrollsAsList(const eng::Object& o) {
  if (!o.layout || o.layout->axis != eng::LayoutArea::Axis::Vertical || o.size.y <= 0) return false;
  return std::none_of(o.children().begin(), o.children().end(),
                      [](const eng::Object* c) { return c->button || c->input; });
}

// Walks depth first with the parent ahead of its children, so children paint over it. look is
// passed by value: a change made here reaches the whole subtree but not the siblings.
void SceneDrawer::collect(const eng::Object& o, Look look) {
  if (!o.activeSelf() || o.isTemplate()) return;
  if (const eng::Object* control = offSeatControl(o)) {
    look.opacity *= kOffSeatOpacity;
    look.offControl = control;
  }
  // The control that switches an off seat back on stays clear, in grey.
  if (&o == look.offControl) look = Look{look.lift, 1, true, nullptr};
  items_.push_back(&o);
  looks_.push_back(look);
  if (scrollsAsList(o)) return collectList(o, look);
  for (const eng::Object* child : o.children()) collect(*child, look);
}

// Shows the end of a list that is too long. With the list spanning 100 to -100 and its lowest row
// ending at -160, the rows are lifted by 60. When all rows fit, lowest stays equal to bottom and
// nothing moves.
void SceneDrawer::collectList(const eng::Object& list, Look look) {
  const float top = list.worldPosition().y + std::fabs(list.size.y * list.worldScale().y) / 2;
  const float bottom = top - std::fabs(list.size.y * list.worldScale().y);
  float lowest = bottom;
  for (const eng::Object* row : list.children()) {
    if (!row->activeSelf() || row->isTemplate()) continue;
    lowest = std::min(lowest, row->worldPosition().y - std::fabs(row->size.y * row->worldScale().y) / 2);
  }
  look.lift += bottom - lowest;
  constexpr float kSlack = 0.5f;
  for (const eng::Object* row : list.children()) {
    const float half = std::fabs(row->size.y * row->worldScale().y) / 2;
    const float y = row->worldPosition().y + look.lift;
    // Rows are shown whole or left out, since nothing here clips them at the list's edge. The half
    // unit of slack keeps a row that ends exactly on the edge from being lost to rounding.
    if (y + half <= top + kSlack && y - half >= bottom - kSlack) collect(*row, look);
  }
}

void SceneDrawer::draw(eng::World& w, Painter& painter, double time, const std::function<void()>& overlay) {
  ++frame_;
  items_.clear();
  looks_.clear();
  onTurn_ = panelOnTurn(w);
  for (const eng::Object* root : w.roots()) collect(*root, Look{});
  reach_.clear();
  above_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    reach_.push_back(reachOf(*items_[i], looks_[i]));
    above_.push_back(drawnAbove(*items_[i]) ? 1 : 0);
  }
  // A count of zero means there is no layer this frame, and the loops below then draw the objects
  // directly.
  const size_t layered = caching_ ? layers_.plan(items_, reach_, above_) : 0;
  const float fade = w.transition().alpha();
  PaintRect area;
  // A part can be redrawn only over a drawable that still holds the last frame, from a layer that
  // still matches, and with no fade darkening the picture now or in the frame before.
  const bool partly =
      caching_ && !whole_ && fade <= 0 && layered > 0 && layers_.reusable() && painter.keepsFrame();
  // This runs even when a partial frame is ruled out, because it also records what is shown now;
  // skipping it would leave the next comparison with stale entries.
  const int changed = changes(partly, area);
  whole_ = false;
  // Nothing changed: the drawable still shows this very frame.
  if (changed < 0) return;
  if (changed > 0) {
    painter.beginDamage(area);
    // If the painter turns out to have no layer, the damage is ended and the frame is drawn whole
    // below.
    if (painter.drawLayer()) {
      for (size_t i = 0; i < items_.size(); ++i) {
        const LayerCache::Reach& r = reach_[i];
        if (layers_.layered(i) || r.w == LayerCache::kPaintsNothing) continue;
        // The reach holds half-sizes and the area full sizes. Objects that only touch the area are
        // skipped, and those that overlap it are redrawn in list order to keep the stacking.
        if (std::fabs(r.x - area.cx) < r.w + area.w / 2 && std::fabs(r.y - area.cy) < r.h + area.h / 2)
          drawObject(*items_[i], looks_[i], painter, time);
      }
      if (overlay) overlay();
      painter.endDamage();
      ++framesInPart_;
      return;
    }
    painter.endDamage();
  }
  painter.clearFrame(Palette::kNight);
  const bool reused = layered > 0 && layers_.reusable() && painter.drawLayer();
  if (layered > 0 && !reused) {
    // A painter without a layer returns false and the same loop draws straight to the frame, so
    // endLayer must be called only after a true result.
    const bool retained = painter.beginLayer();
    for (size_t i = 0; i < items_.size(); ++i)
      if (layers_.layered(i)) drawObject(*items_[i], looks_[i], painter, time);
    if (retained) painter.endLayer();
  }
  for (size_t i = 0; i < items_.size(); ++i)
    if (layered == 0 || !layers_.layered(i)) drawObject(*items_[i], looks_[i], painter, time);
  if (overlay) overlay();
  if (fade > 0) {
    // The fade goes on last so that it also darkens the overlay and the margins.
    painter.fillRect(painter.visibleArea(),
                     {0, 0, 0, static_cast<uint8_t>(std::clamp(fade, 0.0f, 1.0f) * 255)});
    // The next frame, with the fade gone or changed, is drawn whole.
    whole_ = true;
  }
}

// Returns -1 when nothing changed, 1 when redrawing area is enough, and 0 when the frame must be
// drawn whole. It also brings shown_ up to date for the next call.
int SceneDrawer::changes(bool partly, PaintRect& area) {
  float left = 0, right = 0, bottom = 0, top = 0;
  bool any = false, everywhere = false;
  const auto add = [&](const LayerCache::Reach& r) {
    if (r.w == LayerCache::kPaintsNothing) return;
    // One change without bounds makes a damage rectangle pointless, so it forces a whole frame.
    if (r.w >= kEverywhere || r.h >= kEverywhere) everywhere = true;
    if (!any) left = r.x - r.w, right = r.x + r.w, bottom = r.y - r.h, top = r.y + r.h;
    left = std::min(left, r.x - r.w), right = std::max(right, r.x + r.w);
    bottom = std::min(bottom, r.y - r.h), top = std::max(top, r.y + r.h);
    any = true;
  };
  for (size_t i = 0; i < items_.size(); ++i) {
    // An object that has just entered the layer is not stamped here, so the sweep below drops its
    // old entry and counts its place as changed.
    if (caching_ && layers_.layered(i)) continue;
    const eng::Object& o = *items_[i];
    const Look& look = looks_[i];
    // What moves with time by itself looks new in every frame.
    const bool moving = animates(o) || (o.image && ArtBook::moves(o.image->sprite.art));
    uint64_t summary = LayerCache::look(o);
    const auto mix = [&summary](const void* data, size_t n) {
      const auto* bytes = static_cast<const unsigned char*>(data);
      for (size_t k = 0; k < n; ++k) summary = (summary ^ bytes[k]) * 1099511628211ull;
    };
    // These values come from the tree walk and the turn, not from the object itself, so
    // LayerCache::look does not cover them.
    const float drawn[3] = {look.lift, look.opacity, look.muted ? 1.0f : 0.0f};
    // The frame number makes the summary of a moving object differ from its last one; a still
    // object contributes 0 and can compare equal.
    const uint64_t state[2] = {moving ? frame_ : 0, !onTurn_.empty() && o.name() == onTurn_ ? 1u : 0u};
    mix(drawn, sizeof drawn);
    mix(state, sizeof state);
    auto [it, added] = shown_.try_emplace(o.serial(), Shown{summary, reach_[i], frame_});
    if (added) {
      add(reach_[i]);
    } else if (it->second.look != summary) {
      // Both places are damaged: the old one must be painted over and the new one painted.
      add(it->second.reach);
      add(reach_[i]);
    }
    it->second = Shown{summary, reach_[i], frame_};
  }
  // Entries without this frame's stamp belong to objects that are gone, hidden or now in the
  // layer; what they covered has to be repainted.
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->second.frame == frame_) {
      ++it;
      continue;
    }
    add(it->second.reach);
    it = shown_.erase(it);
  }
  // The order matters: when a partial frame is ruled out the answer is 0 even if nothing changed,
  // so the caller never skips a frame it has to draw whole.
  if (!partly || everywhere) return 0;
  if (!any) return -1;
  area = {(left + right) / 2, (bottom + top) / 2, right - left, top - bottom};
  return 1;
}

// Picks what stays out of the layer however long it rests: texts, controls, and art that moves or
// changes during play. LayerCache::plan treats these as reaching everywhere, so moving one does
// not alter the layer.
bool SceneDrawer::drawnAbove(const eng::Object& o) {
  if (o.text || o.input || o.toggle || animates(o)) return true;
  if (!o.image) return false;
  const std::string& art = o.image->sprite.art;
  static constexpr std::string_view kAbove[] = {"alert",  "badge",  "dice", "ghuti",
                                                "marker", "prompt", "rank", "speech"};
  // For a name without a slash, find returns npos and substr keeps the whole name.
  const std::string_view category = std::string_view(art).substr(0, art.find('/'));
  return art == "panel/player" || ArtBook::moves(art) ||
         std::find(std::begin(kAbove), std::end(kAbove), category) != std::end(kAbove);
}

// One unit of tolerance absorbs rounding in position and size. A turned image does not qualify,
// since its corners would leave the frame's edges.
bool SceneDrawer::coversFrame(const eng::Object& o) {
  if (!o.image || o.transform.rotation != 0) return false;
  const eng::Vec3 at = o.worldPosition(), scale = o.worldScale();
  return std::fabs(at.x) < 1 && std::fabs(at.y) < 1 &&
         std::fabs(o.size.x * scale.x) >= Letterbox::kWidth - 1 &&
         std::fabs(o.size.y * scale.y) >= Letterbox::kHeight - 1;
}

// Hashes what decides the picture apart from its position, so equal objects in different places
// share one sprite. 0 means the object must be drawn directly.
uint64_t SceneDrawer::spriteKey(const eng::Object& o, const Look& look, float w, float h, int blink,
                                bool glow) const {
  const std::string& art = o.image->sprite.art;
  // Unbounded, self-moving or turned art cannot be kept as a fixed upright copy. The size limit is
  // 129600 square units: 400 x 300 is kept, 400 x 330 is drawn afresh.
  if (!caching_ || !keepsToItsBox(art) || ArtBook::moves(art) || o.transform.rotation != 0 ||
      w * h > kLargestSprite)
    return 0;
  uint64_t key = 14695981039346656037ull;
  const auto mix = [&key](const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) key = (key ^ bytes[i]) * 1099511628211ull;
  };
  mix(art.data(), art.size() + 1);
  const eng::Color tint = o.image->tint;
  const uint8_t colour[4] = {tint.r, tint.g, tint.b, tint.a};
  mix(colour, sizeof colour);
  const float shape[4] = {w, h, look.opacity, look.muted ? 1.0f : 0.0f};
  mix(shape, sizeof shape);
  // blink is -1 for a piece at rest, which keeps its sprite apart from step 0 of the pulse.
  const int extra[2] = {blink, glow ? 1 : 0};
  mix(extra, sizeof extra);
  // Setting the lowest bit keeps a real key from ever being 0, the value for no sprite.
  return key | 1;
}

// The rectangle may be too large but must not be too small: an underestimate would leave remains
// behind in a partial redraw or let the layer paint in the wrong order.
LayerCache::Reach SceneDrawer::reachOf(const eng::Object& o, const Look& look) {
  const bool animated = animates(o);
  if (!o.image && !o.text && !o.input && !o.toggle && !animated) return {0, 0, LayerCache::kPaintsNothing, 0};
  // Art with no known bounds, and images that drawObject stretches to the drawable's edges, count
  // as reaching everywhere.
  if (o.image && (!keepsToItsBox(o.image->sprite.art) || coversFrame(o)))
    return {0, 0, kEverywhere, kEverywhere};
  const eng::Vec3 at = o.worldPosition(), scale = o.worldScale();
  const float w = std::fabs(o.size.x * scale.x), h = std::fabs(o.size.y * scale.y);
  // Letters taller than their box stand out of it above and below.
  const float letters = o.text ? 0.75f * o.text->size * std::fabs(scale.y) : 0;
  // Turned (or shaken), the box may point any way: its half-diagonal covers it. Past its box an
  // object paints at most its art's shadow and rim, a blinking piece's halo, a turn glow or a wobble.
  const bool turns = o.transform.rotation != 0 || animated;
  const float half = 0.5f * std::sqrt(w * w + h * h);
  // For a blinking 100 x 100 piece the half-diagonal is 70.7 and the pad 40 + 12, so it reaches
  // 122.7 each way; at rest and upright it reaches 50 + 12 + 12 = 74.
  const float pad = (animated ? 0.4f : 0.12f) * std::min(w, h) + kReachMargin;
  return {at.x, at.y + look.lift, (turns ? half : w / 2) + pad,
          (turns ? half : std::max(h / 2, letters)) + pad};
}

// Listing a category here promises that its art stays within the padding of reachOf. Art that is
// not listed costs speed, as it gets no sprite and forces whole frames when it changes, but it is
// not cut off.
bool SceneDrawer::keepsToItsBox(const std::string& art) {
  static constexpr std::string_view kNear[] = {
      "alert",  "avatar", "avatarSelected", "badge", "base", "button", "cell",   "dice",          "ghuti",
      "marker", "panel",  "prompt",         "rank",  "row",  "speech", "swatch", "swatchSelected"};
  const std::string_view category = std::string_view(art).substr(0, art.find('/'));
  return std::find(std::begin(kNear), std::end(kNear), category) != std::end(kNear);
}

// Painted from widest to narrowest, so each band shows only where the next one ends. The widest
// stands 15 units out on each side, within the 16 that the sprite's padding adds for a glow.
void SceneDrawer::drawTurnGlow(const Pen& pen, float w, float h) {
  pen.roundRect(0, 0, w + 30, h + 30, (h + 30) / 2, Palette::alpha(Palette::kGold, 60));
  pen.roundRect(0, 0, w + 22, h + 22, (h + 22) / 2, Palette::alpha(Palette::kGold, 110));
  pen.roundRect(0, 0, w + 14, h + 14, (h + 14) / 2, Palette::kGold);
  pen.roundRect(0, 0, w + 6, h + 6, (h + 6) / 2, Palette::kWhite);
}

void SceneDrawer::drawObject(const eng::Object& o, const Look& look, Painter& painter, double time) {
  eng::Vec3 at = o.worldPosition();
  at.y += look.lift;
  const eng::Vec3 scale = o.worldScale();
  float w = std::fabs(o.size.x * scale.x), h = std::fabs(o.size.y * scale.y);
  if (coversFrame(o)) {
    // A backdrop or a popup's dim goes on past the frame to every edge of the drawable.
    const PaintRect all = painter.visibleArea();
    // The larger size is kept, so an image that already goes past the drawable is not shrunk. This
    // has to come before the pen is made, which takes its origin from at.
    at.x = all.cx, at.y = all.cy, w = std::max(w, all.w), h = std::max(h, all.h);
  }
  float rotation = o.transform.rotation;
  float grow = 1;
  const bool shaking = animates(o) && o.animator->getBool("Shake");
  const bool blinking = animates(o) && o.animator->getBool("Blink");
  const int blink = blinking ? blinkStep(time) : -1;
  if (shaking) rotation += 20 * wave(time, 38);
  // Growth follows the same step as the halo, from 1 to 1.08, so one sprite per step holds both.
  if (blinking) grow = 1 + 0.08f * static_cast<float>(blink) / (kBlinkSteps - 1);
  Pen pen(painter, {at.x + (shaking ? 2 * wave(time, 53) : 0), at.y}, rotation, grow, look.opacity);
  const bool glow = o.image && !onTurn_.empty() && o.name() == onTurn_;
  // The halo and the glow come first so that the image covers their middle. The lambda refers to
  // locals of this call, so a painter must run it before drawSprite returns and not store it.
  const auto picture = [&] {
    if (blinking) drawHalo(pen, std::min(w, h), blink);
    if (glow) drawTurnGlow(pen, w, h);
    if (!o.image) return;
    std::string art = shaking ? shakenArt(o.image->sprite.art, time) : o.image->sprite.art;
    Pen imagePen = o.image->tint.a < 255 ? pen.faded(o.image->tint.a / 255.0f) : pen;
    eng::Color tint = look.muted ? kMuted : o.image->tint;
    // The tint's alpha has already gone into the pen's opacity; leaving it in the tint as well
    // could fade the image twice.
    tint.a = 255;
    art_.draw(art, imagePen, ArtContext{w, h, tint, time});
  };
  // A shaking object has a new angle and perhaps a new face from frame to frame, so a kept copy
  // would not be used again.
  const uint64_t sprite = o.image && !shaking ? spriteKey(o, look, w, h, blink, glow) : 0;
  if (sprite != 0) {
    // The sprite's box holds what the picture paints past the object's box: a shadow, a rim, a
    // blinking piece's halo, the turn glow.
    const float pad = (blinking ? 0.4f : 0.12f) * std::min(w, h) * grow + kReachMargin + (glow ? 16 : 0);
    // A 60 x 60 piece at full pulse has a pad of 25.92 + 12 = 37.92, and its box is 64.8 + 75.84 =
    // 140.64 units wide.
    painter.drawSprite(sprite, {at.x, at.y, w * grow + 2 * pad, h * grow + 2 * pad}, picture);
  } else if (blinking || glow || o.image) {
    picture();
  }
  if (o.toggle && !o.image) drawToggle(o, pen, w, h);
  if (o.input) drawField(o, pen, painter, w, h, std::fabs(scale.y));
  // An input draws its own text in drawField, which takes only the size from the text component.
  if (o.text && !o.input) {
    const eng::Text& t = *o.text;
    if (const std::string* mark = countedMark(o))
      art_.draw(*mark + "/count", pen, ArtContext{w, h, Palette::kWhite, time});
    const float size = t.size * std::fabs(scale.y);
    // A caption written on its own button keeps clear of the button's rounded ends.
    const float ends = o.image && o.button ? std::min(w, h) * 0.3f : 0;
    // Text aligned to a side gets 6% of the width, at most 8 units: 6 for a width of 100, 8 for
    // 200.
    const float pad = t.align == eng::TextAlign::Centre ? ends : std::max(ends, std::min(w * 0.06f, 8.0f));
    const float x = t.align == eng::TextAlign::Right ? -pad : t.align == eng::TextAlign::Left ? pad : 0;
    // Weight is chosen from the size before fitting, so the lines are measured in the weight they
    // are drawn in, even if fitting makes them smaller.
    const bool bold = size >= kBoldFrom;
    const float inner = w - 2 * pad;
    TextWrap::Fitted fitted{{t.text}, size};
    if (t.lines > 1)
      fitted = TextWrap::Fit(
          t.text, inner, h, size, t.lines,
          [&painter, bold](const std::string& s, float sz) { return painter.textWidth(s, sz, bold); });
    const float lineHeight = fitted.size * TextWrap::kLineHeight;
    const size_t count = fitted.lines.size();
    for (size_t i = 0; i < count; ++i) {
      // Lines are centred as a block with the first on top: three lines sit at +1, 0 and -1 line
      // heights.
      const float y = count == 1 ? 0 : lineHeight * ((count - 1) / 2.0f - static_cast<float>(i));
      const float box = count == 1 ? h : lineHeight;
      // Light letters get a dark copy below and to the right to stand out on pale art. At size 40
      // it drops 2 units; at 16 the minimum of 1 applies.
      if (isLight(t.color) && fitted.size >= 16) {
        const float drop = std::max(1.0f, fitted.size * 0.05f);
        pen.text(fitted.lines[i], x + drop * 0.6f, y - drop, inner, box, fitted.size,
                 {0, 0, 0, static_cast<uint8_t>(t.color.a * 0.45f)}, t.align, bold);
      }
      pen.text(fitted.lines[i], x, y, inner, box, fitted.size, t.color, t.align, bold);
    }
  }
}

void SceneDrawer::drawField(const eng::Object& o, const Pen& pen, Painter& painter, float w, float h,
                            float scale) {
  const eng::InputField& field = *o.input;
  if (!o.image) art_.draw("field/text", pen, ArtContext{w, h, Palette::kWhite, 0});
  const float size = (o.text ? o.text->size : 28) * scale;
  const bool empty = field.text.empty();
  const std::string& shown = empty ? field.placeholder : field.text;
  const eng::Color ink = empty ? eng::Color{150, 150, 162, 255} : eng::Color{30, 30, 40, 255};
  const float inner = w - 2 * kFieldPadding;
  pen.text(shown, 0, 0, inner, h, size, ink, eng::TextAlign::Left, false);
  if (!field.focused) return;
  pen.rect(0, -h / 2 + 2, w - 8, 3, {60, 120, 230, 255});
  // textWidth measures the text unshrunk, while the painter shrinks it to fit, so the width is
  // capped at inner to keep the caret at the end of what is seen. In an empty field the caret
  // stands at the start, before the placeholder.
  const float x = -inner / 2 + (empty ? 0 : std::min(painter.textWidth(field.text, size, false), inner)) + 2;
  pen.rect(x, 0, 2.5f, size * 1.1f, {60, 120, 230, 255});
}

void SceneDrawer::drawToggle(const eng::Object& o, const Pen& pen, float w, float h) {
  const float d = std::min(w, h);
  const bool on = o.toggle->isOn;
  pen.roundRect(0, 0, d * 1.8f, d, d / 2, on ? eng::Color{52, 168, 86, 255} : eng::Color{150, 150, 160, 255});
  pen.circle(on ? d * 0.4f : -d * 0.4f, 0, d * 0.42f, Palette::kWhite);
}

// With time stopped nothing animates, so the answer is false without a search. Otherwise an
// explicit stack is walked until the first animated object; the visiting order does not matter for
// a yes or no, and an inactive object hides its whole subtree.
bool SceneDrawer::animating(const eng::World& w) {
  if (w.timeScale() <= 0) return false;
  const std::vector<eng::Object*> roots = w.roots();
  std::vector<const eng::Object*> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    const eng::Object* o = stack.back();
    stack.pop_back();
    if (!o->activeSelf()) continue;
    if (animates(*o)) return true;
    for (const eng::Object* c : o->children()) stack.push_back(c);
  }
  return false;
}

}  // namespace frontend
