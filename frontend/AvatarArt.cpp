/*
 * Paints the round avatar badges from circles, lines and polygons, with later shapes covering
 * earlier ones. draw checks the key, lays down the shadow, rim and backdrop, and then calls the
 * face function picked by the avatar's number; the selection marker takes a separate, shorter
 * path. Sizes are fractions of a radius r, so the art scales with its rectangle. The origin is the
 * badge's centre and y grows upward.
 */
#include "frontend/AvatarArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "frontend/Palette.h"

namespace frontend {

namespace {
constexpr float kDegree = std::numbers::pi_v<float> / 180;
constexpr eng::Color kInk{40, 34, 40, 255};
// Indexed by avatar number less one, in the same order as the faces table in draw; the two must be
// changed together.
constexpr std::array<eng::Color, 6> kBackdrops{{{255, 140, 60, 255},
                                                {110, 130, 190, 255},
                                                {40, 170, 170, 255},
                                                {110, 180, 90, 255},
                                                {90, 170, 230, 255},
                                                {150, 100, 200, 255}}};
}  // namespace

bool AvatarArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                     const ArtContext& ctx) {
  if (category != "avatar" && category != "avatarSelected") return false;
  // Half the shorter side keeps the badge round and inside a rectangle that is not square.
  const float r = std::min(ctx.w, ctx.h) / 2;
  if (variant == "marker") {
    marker(pen, r);
    return true;
  }
  // Just the single characters '1' to '6' pass, which keeps n - 1 within 0 to 5 for both tables
  // below. "0", "7" and "12" are refused.
  if (variant.size() != 1 || variant[0] < '1' || variant[0] > '6') return false;
  const int n = variant[0] - '0';
  pen.circle(0, -r * 0.05f, r, Palette::kShadow);
  pen.circle(0, 0, r, Palette::kWhite);
  // The backdrop and the face use 0.9 of the radius, so a tenth of the white disc stays visible as
  // a rim.
  pen.circle(0, 0, r * 0.9f, kBackdrops[static_cast<size_t>(n - 1)]);
  void (*faces[6])(const Pen&, float) = {sun, cat, robot, bear, frog, owl};
  faces[n - 1](pen, r * 0.9f);
  // Drawn last so that the gold lies on top of the white rim.
  if (category == "avatarSelected") pen.ring(0, 0, r * 0.98f, r * 0.1f, Palette::kGold);
  return true;
}

// Approximates an arc by ten straight pieces. Angles are in degrees, counter-clockwise from the
// right, so a range around 270 runs through the bottom of the circle and reads as a smile. From
// 200 to 340 each piece spans 14 degrees, and each starts where the one before ended, leaving no
// gaps.
void AvatarArt::arc(const Pen& pen, float cx, float cy, float r, float from, float to, float width,
                    eng::Color c) {
  const int steps = 10;
  for (int i = 0; i < steps; ++i) {
    float a1 = (from + (to - from) * i / steps) * kDegree,
          a2 = (from + (to - from) * (i + 1) / steps) * kDegree;
    pen.line(cx + r * std::cos(a1), cy + r * std::sin(a1), cx + r * std::cos(a2), cy + r * std::sin(a2),
             width, c);
  }
}

// Draws a pair of eyes at -dx and +dx. The pupil and highlight offsets are not multiplied by side,
// so both eyes look the same way instead of mirroring each other.
void AvatarArt::eyes(const Pen& pen, float dx, float y, float r, eng::Color white, eng::Color pupil) {
  for (float side : {-1.0f, 1.0f}) {
    pen.circle(side * dx, y, r, white);
    pen.circle(side * dx + r * 0.15f, y - r * 0.1f, r * 0.5f, pupil);
    pen.circle(side * dx + r * 0.3f, y + r * 0.2f, r * 0.16f, Palette::kWhite);
  }
}

void AvatarArt::sun(const Pen& pen, float r) {
  const eng::Color ray{255, 214, 70, 255};
  for (int i = 0; i < 12; ++i) {
    // Twelve rays 30 degrees apart make the full circle. They start at 0.55 r, inside the 0.6 r
    // disc drawn after them, which hides their inner ends.
    float a = i * 30 * kDegree;
    pen.line(r * 0.55f * std::cos(a), r * 0.55f * std::sin(a), r * 0.85f * std::cos(a),
             r * 0.85f * std::sin(a), r * 0.1f, ray);
  }
  pen.circle(0, 0, r * 0.6f, {255, 222, 90, 255});
  // Passing the same ink for the white and the pupil gives solid dark eyes with just the highlight
  // showing.
  eyes(pen, r * 0.2f, r * 0.12f, r * 0.1f, kInk, kInk);
  arc(pen, 0, r * 0.02f, r * 0.32f, 200, 340, r * 0.07f, kInk);
  pen.circle(-r * 0.36f, -r * 0.12f, r * 0.08f, {255, 150, 120, 200});
  pen.circle(r * 0.36f, -r * 0.12f, r * 0.08f, {255, 150, 120, 200});
}

void AvatarArt::cat(const Pen& pen, float r) {
  const eng::Color fur{215, 215, 225, 255};
  const eng::Color inner{250, 180, 190, 255};
  // The ears come before the head so that its circle covers their lower parts. The right-hand
  // triangles list their points in swapped order, which keeps the winding the same as on the left.
  pen.polygon({{-r * 0.62f, r * 0.2f}, {-r * 0.55f, r * 0.85f}, {-r * 0.12f, r * 0.5f}}, fur);
  pen.polygon({{r * 0.62f, r * 0.2f}, {r * 0.12f, r * 0.5f}, {r * 0.55f, r * 0.85f}}, fur);
  pen.polygon({{-r * 0.5f, r * 0.35f}, {-r * 0.48f, r * 0.7f}, {-r * 0.24f, r * 0.5f}}, inner);
  pen.polygon({{r * 0.5f, r * 0.35f}, {r * 0.24f, r * 0.5f}, {r * 0.48f, r * 0.7f}}, inner);
  pen.circle(0, -r * 0.05f, r * 0.62f, fur);
  eyes(pen, r * 0.24f, r * 0.08f, r * 0.14f, {170, 220, 90, 255}, kInk);
  pen.polygon({{-r * 0.08f, -r * 0.12f}, {r * 0.08f, -r * 0.12f}, {0, -r * 0.22f}}, inner);
  for (float side : {-1.0f, 1.0f})
    for (float dy : {-0.2f, -0.3f})
      pen.line(side * r * 0.2f, dy * r, side * r * 0.75f, (dy - 0.04f) * r, r * 0.03f, kInk);
  // The two small arcs meet under the nose: the left one ends at -0.07 r + 0.07 r = 0, which is
  // where the right one begins.
  arc(pen, -r * 0.07f, -r * 0.24f, r * 0.07f, 200, 360, r * 0.03f, kInk);
  arc(pen, r * 0.07f, -r * 0.24f, r * 0.07f, 180, 340, r * 0.03f, kInk);
}

void AvatarArt::robot(const Pen& pen, float r) {
  const eng::Color steel{200, 210, 220, 255};
  const eng::Color dark{70, 80, 96, 255};
  pen.line(0, r * 0.5f, 0, r * 0.75f, r * 0.06f, dark);
  pen.circle(0, r * 0.78f, r * 0.09f, {240, 80, 80, 255});
  pen.roundRect(0, -r * 0.02f, r * 1.05f, r * 0.95f, r * 0.18f, steel);
  pen.rect(-r * 0.6f, 0, r * 0.1f, r * 0.3f, dark);
  pen.rect(r * 0.6f, 0, r * 0.1f, r * 0.3f, dark);
  pen.roundRect(0, r * 0.12f, r * 0.8f, r * 0.3f, r * 0.08f, dark);
  pen.circle(-r * 0.2f, r * 0.12f, r * 0.09f, {120, 240, 255, 255});
  pen.circle(r * 0.2f, r * 0.12f, r * 0.09f, {120, 240, 255, 255});
  pen.roundRect(0, -r * 0.28f, r * 0.5f, r * 0.16f, r * 0.04f, dark);
  // Five bars from -0.18 r to 0.18 r, which stay inside the mouth plate, whose half width is 0.25
  // r.
  for (int i = -2; i <= 2; ++i) pen.rect(i * r * 0.09f, -r * 0.28f, r * 0.025f, r * 0.12f, steel);
}

void AvatarArt::bear(const Pen& pen, float r) {
  const eng::Color fur{150, 100, 60, 255};
  const eng::Color muzzle{225, 190, 150, 255};
  for (float side : {-1.0f, 1.0f}) {
    // The ears are drawn before the head, which then overlaps their inner edges.
    pen.circle(side * r * 0.45f, r * 0.45f, r * 0.22f, fur);
    pen.circle(side * r * 0.45f, r * 0.45f, r * 0.11f, muzzle);
  }
  pen.circle(0, -r * 0.03f, r * 0.6f, fur);
  pen.circle(0, -r * 0.2f, r * 0.26f, muzzle);
  pen.circle(-r * 0.22f, r * 0.12f, r * 0.07f, kInk);
  pen.circle(r * 0.22f, r * 0.12f, r * 0.07f, kInk);
  pen.roundRect(0, -r * 0.1f, r * 0.18f, r * 0.11f, r * 0.05f, kInk);
  arc(pen, 0, -r * 0.2f, r * 0.12f, 210, 330, r * 0.04f, kInk);
}

void AvatarArt::frog(const Pen& pen, float r) {
  const eng::Color skin{90, 190, 80, 255};
  pen.circle(-r * 0.3f, r * 0.32f, r * 0.24f, skin);
  pen.circle(r * 0.3f, r * 0.32f, r * 0.24f, skin);
  // The body's top edge is at -0.1 r + 0.425 r = 0.325 r, about the centre of the two bumps drawn
  // before it, so their upper halves stand out and carry the eyes.
  pen.roundRect(0, -r * 0.1f, r * 1.2f, r * 0.85f, r * 0.4f, skin);
  eyes(pen, r * 0.3f, r * 0.34f, r * 0.15f, Palette::kWhite, kInk);
  arc(pen, 0, -r * 0.02f, r * 0.42f, 215, 325, r * 0.06f, {30, 90, 30, 255});
  pen.circle(-r * 0.38f, -r * 0.18f, r * 0.07f, {255, 140, 150, 200});
  pen.circle(r * 0.38f, -r * 0.18f, r * 0.07f, {255, 140, 150, 200});
}

void AvatarArt::owl(const Pen& pen, float r) {
  const eng::Color feathers{140, 95, 60, 255};
  const eng::Color belly{230, 200, 160, 255};
  pen.polygon({{-r * 0.55f, r * 0.35f}, {-r * 0.5f, r * 0.75f}, {-r * 0.2f, r * 0.45f}}, feathers);
  pen.polygon({{r * 0.55f, r * 0.35f}, {r * 0.2f, r * 0.45f}, {r * 0.5f, r * 0.75f}}, feathers);
  pen.roundRect(0, -r * 0.05f, r * 1.1f, r * 1.05f, r * 0.45f, feathers);
  pen.circle(0, -r * 0.35f, r * 0.3f, belly);
  for (float side : {-1.0f, 1.0f}) {
    // Each eye is three discs on one centre, drawn from largest to smallest; in the reverse order
    // the big disc would hide the others.
    pen.circle(side * r * 0.25f, r * 0.15f, r * 0.24f, belly);
    pen.circle(side * r * 0.25f, r * 0.15f, r * 0.15f, {250, 200, 40, 255});
    pen.circle(side * r * 0.25f, r * 0.15f, r * 0.08f, kInk);
  }
  pen.polygon({{-r * 0.08f, -r * 0.02f}, {r * 0.08f, -r * 0.02f}, {0, -r * 0.18f}}, {240, 150, 30, 255});
}

void AvatarArt::marker(const Pen& pen, float r) {
  pen.ring(0, 0, r * 0.98f, r * 0.12f, Palette::kGold);
  // This point is about 0.96 r from the centre (0.68 times the square root of 2), so the tick's
  // badge sits on the ring at the lower right.
  const float x = r * 0.68f, y = -r * 0.68f;
  pen.circle(x, y, r * 0.27f, Palette::kWhite);
  pen.circle(x, y, r * 0.22f, {40, 170, 80, 255});
  pen.line(x - r * 0.11f, y + r * 0.01f, x - r * 0.03f, y - r * 0.08f, r * 0.06f, Palette::kWhite);
  // Starts exactly where the short stroke ends, so that the two lines join into one tick.
  pen.line(x - r * 0.03f, y - r * 0.08f, x + r * 0.12f, y + r * 0.1f, r * 0.06f, Palette::kWhite);
}

}  // namespace frontend
