/*
 * Turns a category and variant into one of the small round or ribbon shapes of the game.
 * PieceArt::draw is the dispatcher: it checks the pair, including the range of a digit or colour
 * index, and then hands a checked value to one painter, so the painters index their tables without
 * testing again. All of them are static, keep no state and draw around the pen's origin with y
 * pointing up. Shapes are stacked back to front, so the order of the pen calls decides what stays
 * visible.
 */
#include "frontend/PieceArt.h"

#include <algorithm>
#include <array>

#include "frontend/Palette.h"
#include "frontend/Shapes.h"

namespace frontend {

namespace {
constexpr eng::Color kPip{40, 36, 52, 255};
constexpr eng::Color kDiceEdge{196, 190, 204, 255};

// Pip positions of each face, in thirds of the face from its centre.
const std::array<std::vector<PaintPoint>, 6>& pipLayouts() {
  static const std::array<std::vector<PaintPoint>, 6> layouts{{
      {{0, 0}},
      {{-1, 1}, {1, -1}},
      {{-1, 1}, {0, 0}, {1, -1}},
      {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}},
      {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}},
      {{-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}},
  }};
  return layouts;
}

// Reads a variant of exactly one digit; "10", "base" and the empty string all give -1, which the
// range checks in draw then reject, as they do "0".
int numberOf(const std::string& variant) {
  return variant.size() == 1 && variant[0] >= '0' && variant[0] <= '9' ? variant[0] - '0' : -1;
}
}  // namespace

// Tests run from top to bottom and false means nothing was painted. For the "/count" form the size
// test comes first: it keeps size() - 6 from wrapping below zero and leaves at least one character
// for the colour name.
bool PieceArt::draw(const std::string& category, const std::string& variant, const Pen& pen,
                    const ArtContext& ctx) {
  const float d = std::min(ctx.w, ctx.h);
  if (category == "ghuti" && Palette::indexOf(variant) >= 0) {
    ghuti(pen, Palette::indexOf(variant), d);
  } else if (category == "dice" && numberOf(variant) >= 1 && numberOf(variant) <= 6) {
    dice(pen, numberOf(variant), d);
  } else if (category == "dice" && variant == "base") {
    Shapes::shadow(pen, d * 0.96f, d * 0.96f, d * 0.2f, d * 0.06f);
  } else if (category == "rank" && numberOf(variant) >= 1 && numberOf(variant) <= 3) {
    medal(pen, numberOf(variant), d);
  } else if (category == "rank" && variant == "label") {
    rankRibbon(pen, ctx.w, ctx.h);
  } else if (category == "badge" && variant == "count") {
    countBadge(pen, d, ctx.tint);
  } else if (category == "marker" && Palette::indexOf(variant) >= 0) {
    cellMark(pen, Palette::indexOf(variant), d);
  } else if (category == "marker" && variant.size() > 6 &&
             variant.compare(variant.size() - 6, 6, "/count") == 0 &&
             Palette::indexOf(variant.substr(0, variant.size() - 6)) >= 0) {
    // A count written on a cell mark covers the colour's own mark, which would garble the digit;
    // the dot's colour and its corner of the cell still tell the colour.
    pen.circle(0, 0, d * 0.4f, Palette::base(Palette::indexOf(variant.substr(0, variant.size() - 6))));
  } else {
    return false;
  }
  return true;
}

// With d = 100 the discs have radii 48, 42 and 37, which leaves a dark rim 6 wide and a white ring
// 5 wide. The shadow reaches 6 units below the box. The highlight goes on before the mark so that
// it can't veil it.
void PieceArt::ghuti(const Pen& pen, int colour, float d) {
  const float r = d / 2;
  pen.circle(r * 0.08f, -r * 0.14f, r * 0.98f, Palette::kShadow);
  pen.circle(0, 0, r * 0.96f, Palette::dark(colour));
  pen.circle(0, 0, r * 0.84f, Palette::kWhite);
  pen.circle(0, 0, r * 0.74f, Palette::base(colour));
  pen.circle(-r * 0.22f, r * 0.26f, r * 0.3f, Palette::alpha(Palette::light(colour), 150));
  colourMark(pen, colour, d);
}

// Index 2 is inked in its own dark shade, the others in white. Any index outside 0 to 2 falls
// through to the square, so a further colour would need its own case to stay distinguishable.
void PieceArt::colourMark(const Pen& pen, int colour, float d) {
  const float r = d / 2;
  const eng::Color ink = colour == 2 ? Palette::dark(colour) : Palette::kWhite;
  switch (colour) {
    case 0:
      pen.circle(0, 0, r * 0.26f, ink);
      break;
    case 1:
      pen.ring(0, 0, r * 0.3f, r * 0.14f, ink);
      break;
    case 2:
      pen.line(-r * 0.26f, -r * 0.26f, r * 0.26f, r * 0.26f, r * 0.15f, ink);
      pen.line(-r * 0.26f, r * 0.26f, r * 0.26f, -r * 0.26f, r * 0.15f, ink);
      break;
    default:
      pen.rect(0, 0, r * 0.46f, r * 0.46f, ink);
      break;
  }
}

// The white face is shorter than the edge block and sits higher: at side 100 the edge shows 8
// units below, 2 above and 3 at the sides, which gives the die its thickness. value must be 1 to
// 6, because value - 1 indexes the pip table unchecked.
void PieceArt::dice(const Pen& pen, int value, float side) {
  const float radius = side * 0.2f;
  pen.roundRect(side * 0.03f, -side * 0.06f, side, side, radius, Palette::kShadow);
  pen.roundRect(0, 0, side, side, radius, kDiceEdge);
  pen.roundRect(0, side * 0.03f, side * 0.94f, side * 0.9f, radius * 0.9f, Palette::kWhite);
  const float step = side * 0.27f;
  for (const PaintPoint& p : pipLayouts()[static_cast<size_t>(value - 1)])
    pen.circle(p.x * step, p.y * step + side * 0.02f, side * 0.095f, kPip);
}

void PieceArt::medal(const Pen& pen, int place, float d) {
  static constexpr std::array<eng::Color, 3> kMetal{
      {{246, 190, 40, 255}, {190, 198, 210, 255}, {205, 127, 62, 255}}};
  static constexpr std::array<eng::Color, 3> kRim{
      {{178, 120, 10, 255}, {120, 128, 142, 255}, {130, 70, 30, 255}}};
  const eng::Color metal = kMetal[static_cast<size_t>(place - 1)];
  const float r = d / 2;
  // Both ribbon tails start at -0.2r, behind the disc, whose lower edge is at -0.7r. They have to
  // be painted first so that the disc hides their upper ends.
  pen.polygon(
      {{-r * 0.5f, -r * 0.2f}, {-r * 0.05f, -r * 0.2f}, {-r * 0.25f, -r * 1.0f}, {-r * 0.6f, -r * 0.8f}},
      {200, 40, 60, 255});
  pen.polygon({{r * 0.05f, -r * 0.2f}, {r * 0.5f, -r * 0.2f}, {r * 0.6f, -r * 0.8f}, {r * 0.25f, -r * 1.0f}},
              {40, 90, 200, 255});
  pen.circle(0, r * 0.12f, r * 0.82f, kRim[static_cast<size_t>(place - 1)]);
  pen.circle(0, r * 0.12f, r * 0.68f, metal);
  pen.ring(0, r * 0.12f, r * 0.56f, r * 0.05f, Palette::alpha(Palette::kWhite, 150));
  Shapes::label(pen, std::to_string(place), 0, r * 0.1f, r * 0.9f, kRim[static_cast<size_t>(place - 1)]);
}

void PieceArt::rankRibbon(const Pen& pen, float w, float h) {
  const eng::Color ribbon{232, 146, 22, 255};
  const eng::Color fold{160, 90, 10, 255};
  // A fold spans 0.34w to 0.5w from the centre and the ribbon ends at 0.4w, so a tenth of the
  // width sticks out on either side once the ribbon covers the rest.
  pen.rect(-w * 0.42f, -h * 0.1f, w * 0.16f, h * 0.64f, fold);
  pen.rect(w * 0.42f, -h * 0.1f, w * 0.16f, h * 0.64f, fold);
  Shapes::shadow(pen, w * 0.8f, h * 0.8f, h * 0.16f, h * 0.06f);
  pen.roundRect(0, 0, w * 0.8f, h * 0.86f, h * 0.16f, ribbon);
  pen.roundRect(0, h * 0.3f, w * 0.72f, h * 0.08f, h * 0.04f, Palette::alpha(Palette::kWhite, 110));
}

void PieceArt::countBadge(const Pen& pen, float d, eng::Color tint) {
  // A plain tint carries no colour of its own, so the badge falls back to a dark body.
  eng::Color body = Palette::isPlain(tint) ? eng::Color{40, 40, 48, 230} : tint;
  pen.circle(0, 0, d * 0.52f, Palette::kWhite);
  pen.circle(0, 0, d * 0.44f, body);
}

void PieceArt::cellMark(const Pen& pen, int colour, float d) {
  pen.circle(0, -d * 0.04f, d * 0.5f, Palette::kShadow);
  pen.circle(0, 0, d * 0.5f, Palette::kWhite);
  pen.circle(0, 0, d * 0.4f, Palette::base(colour));
  // The mark is scaled to 0.9d, which keeps it well within the coloured disc of radius 0.4d.
  colourMark(pen, colour, d * 0.9f);
}

}  // namespace frontend
