/*
 * Looks colours up by index and blends them; the names and the three shade tables share one order,
 * so a change to one has to be made in all.
 */
#include "frontend/Palette.h"

#include <algorithm>
#include <array>

namespace frontend {

namespace {
constexpr std::array<eng::Color, 4> kBase{
    {{214, 48, 49, 255}, {41, 112, 214, 255}, {242, 196, 36, 255}, {46, 164, 79, 255}}};
constexpr std::array<eng::Color, 4> kDark{
    {{140, 24, 26, 255}, {16, 58, 138, 255}, {168, 112, 0, 255}, {16, 92, 40, 255}}};
constexpr std::array<eng::Color, 4> kLight{
    {{250, 178, 168, 255}, {168, 204, 248, 255}, {255, 234, 150, 255}, {172, 226, 182, 255}}};
constexpr eng::Color kGrey{150, 150, 150, 255};

int clampIndex(int colour) {
  return colour >= 0 && colour < 4 ? colour : -1;
}
}  // namespace

// The match is exact and case-sensitive, so "red" gives -1.
int Palette::indexOf(const std::string& colour) {
  static const std::array<std::string, 4> names{"Red", "Blue", "Yellow", "Green"};
  for (int i = 0; i < 4; ++i)
    if (names[i] == colour) return i;
  return -1;
}

// An index outside 0 to 3, such as the -1 of indexOf(), gives grey instead of reading past the
// table; dark() and light() fall back to ink and paper in the same way.
eng::Color Palette::base(int colour) {
  return clampIndex(colour) < 0 ? kGrey : kBase[colour];
}

eng::Color Palette::dark(int colour) {
  return clampIndex(colour) < 0 ? kInk : kDark[colour];
}

eng::Color Palette::light(int colour) {
  return clampIndex(colour) < 0 ? kPaper : kLight[colour];
}

eng::Color Palette::mix(eng::Color c, eng::Color d, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // The bytes are subtracted as int, so blending downwards works, and adding 0.5 rounds to
  // nearest: 200 toward 100 at 0.25 gives 175. The clamp above keeps the result within a byte.
  auto lerp = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * t + 0.5f); };
  return {lerp(c.r, d.r), lerp(c.g, d.g), lerp(c.b, d.b), lerp(c.a, d.a)};
}

eng::Color Palette::alpha(eng::Color c, uint8_t a) {
  c.a = a;
  return c;
}

}  // namespace frontend
