/*
 * Runs the game's binary in a process of its own to take a screenshot, then builds the same scene
 * in this process and asks that world where its objects are, which tells the tests which pixels to
 * look at. The two agree only because scene, time and random seed are the same on both sides. Each
 * test makes one Shot, has expectTaken check it and then probes single pixels or counts the pixels
 * of a colour inside an object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include "DisplayRun.h"
#include "app/LaunchOptions.h"
#include "app/ScreenshotMode.h"
#include "frontend/Palette.h"
#include "match/MatchColors.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/BoardGeometry.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb rgbOf(eng::Color c) {
  return {c.r, c.g, c.b};
}

// A screenshot taken by the real binary, and the same scene started and run the same way in this
// process, to find where its objects are. The picture is 720 x 1280, one pixel per unit.
class Shot {
 public:
  // Reports no failure itself: after a failed run the status says so, and without a readable file
  // the picture keeps its width and height of 0. expectTaken turns both into test failures.
  Shot(const std::string& scene, double after) {
    folder_ = DisplayRun::tempFolder();
    const std::string file = folder_ + "/shot.png";
    std::string output;
    // to_string writes six decimals, so 0.5 is passed as "0.500000" and the binary gets the same
    // time as the options below.
    status = DisplayRun::run(
        {DisplayRun::binary(), "--screenshot", file, "--scene", scene, "--after", std::to_string(after)},
        &output);
    auto read = PngReader::read(file);
    if (read) picture = *read;
    app::LaunchOptions options;
    options.scene = scene;
    options.after = after;
    // The seed is screenshot mode's own. With another one, whatever the scene draws at random
    // could differ from the picture and the positions would no longer fit it.
    world = std::make_unique<eng::World>("", std::make_unique<eng::SeededRandom>(app::ScreenshotMode::kSeed));
    app::ScreenshotMode::prepare(*world, options);
  }

  // The pixel at reference point (x, y).
  std::array<uint8_t, 3> at(float x, float y) const {
    // The origin is the picture's centre and y points up, while rows count down from the top: (0,
    // 0) is column 360, row 640, and (-350, 630) is column 10, row 10. A point outside the picture
    // gives the nearest border pixel.
    return picture.at(static_cast<int>(std::lround(x + 360)), static_cast<int>(std::lround(640 - y)));
  }
  // The world position of the object called name.
  eng::Vec3 where(const std::string& name) const {
    // A missing object is reported without ending the test, since a function with a result can't
    // use a fatal assertion; the caller goes on with the origin.
    const eng::Object* o = world->find(name);
    EXPECT_TRUE(o) << name;
    return o ? o->worldPosition() : eng::Vec3{};
  }
  // How many pixels inside the object's rectangle are near colour c.
  int countNear(const std::string& name, Rgb c, int tolerance = 40) const {
    // A missing object counts as 0, which fails the callers' "more than" checks.
    const eng::Object* o = world->find(name);
    if (!o) return 0;
    const eng::Vec3 p = o->worldPosition(), s = o->worldScale();
    // Half the object's size after scaling. The rectangle is taken as upright; a rotation is not
    // considered.
    const float hw = o->size.x * s.x / 2, hh = o->size.y * s.y / 2;
    int n = 0;
    // One sample per unit with both edges included, so an unscaled object of 100 by 40 centred on
    // whole units gives 101 x 41 = 4141 samples.
    for (float y = p.y - hh; y <= p.y + hh; ++y)
      for (float x = p.x - hw; x <= p.x + hw; ++x) n += DisplayRun::near(at(x, y), c, tolerance);
    return n;
  }

  int status = -1;
  PngReader::Picture picture;
  std::unique_ptr<eng::World> world;

 private:
  std::string folder_;
};

// The int casts make the channels print as numbers; a uint8_t would be printed as a character.
#define EXPECT_COLOUR(rgb, expected, what)     \
  EXPECT_TRUE(DisplayRun::near(rgb, expected)) \
      << what << ": got " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2])

// The status comes first, so a run that failed is reported as that before the picture's size is
// looked at.
void expectTaken(const Shot& shot) {
  ASSERT_EQ(shot.status, 0);
  ASSERT_EQ(shot.picture.width, 720);
  ASSERT_EQ(shot.picture.height, 1280);
}

TEST(Screenshot, SplashShowsItsTitleOnItsBackdrop) {
  Shot shot("Splash", 0.5);
  expectTaken(shot);
  // Counted over the whole title, since where a letter's stroke falls depends on the font, and a
  // single probe could land between two strokes.
  EXPECT_GT(shot.countNear("Title", {255, 255, 255}, 20), 1500);
  auto corner = shot.at(-350, 630);
  // Compares two channels and not a fixed colour: with green at 60, blue has to be at least 101.
  EXPECT_GT(corner[2], corner[1] + 40) << "a violet backdrop";
}

TEST(Screenshot, MenuShowsEverySeatWithItsNameFieldAndAvatars) {
  Shot shot("Menu", 0.5);
  expectTaken(shot);
  for (const std::string& colour : MatchColors::All()) {
    SCOPED_TRACE(colour);
    // The colour is the seat's own name and also the prefix of its parts, as in "RedName" and
    // "RedAvatar5".
    const eng::Object* seat = shot.world->find(colour);
    // Fatal, because the next check reads the tint through both pointers.
    ASSERT_TRUE(seat && seat->image);
    EXPECT_GT(shot.countNear(colour, rgbOf(seat->image->tint), 12), 20000) << "the seat's card";
    const eng::Vec3 field = shot.where(colour + "Name");
    // 120 units right of the centre the field is bare; the placeholder's grey letters are counted
    // separately.
    EXPECT_COLOUR(shot.at(field.x + 120, field.y), (Rgb{255, 255, 255}), "the name field");
    EXPECT_GT(shot.countNear(colour + "Name", {150, 150, 162}, 30), 100) << "the placeholder";
    const eng::Vec3 avatar = shot.where(colour + "Avatar5");
    EXPECT_COLOUR(shot.at(avatar.x + 40, avatar.y), (Rgb{90, 170, 230}), "the frog's backdrop");
  }
}

TEST(Screenshot, LudoBoardShowsStartCellsGhutisDiceAndNames) {
  Shot shot("GamePlay", 0.2);
  expectTaken(shot);
  for (int colour = 0; colour < 4; ++colour) {
    // One index serves the names, the start cells and the palette, so the order of
    // MatchColors::All has to match the other two.
    const std::string& name = MatchColors::All()[static_cast<size_t>(colour)];
    SCOPED_TRACE(name);
    // Cells are named by their number, so the start cell's number turned into text finds its
    // object. The probe is off the centre, towards the cell's upper right corner.
    const eng::Vec3 start = shot.where(std::to_string(BoardGeometry::StartCell(colour)));
    EXPECT_COLOUR(shot.at(start.x + 15, start.y + 15), rgbOf(frontend::Palette::base(colour)), "start cell");
    const eng::Vec3 ghuti = shot.where(name + "2");
    EXPECT_COLOUR(shot.at(ghuti.x + 9, ghuti.y - 6), rgbOf(frontend::Palette::base(colour)), "ghuti");
    EXPECT_GT(shot.countNear(name + "Name", {255, 255, 255}, 25), 150) << "the player's name";
  }
  const eng::Vec3 dice = shot.where("DiceFace");
  EXPECT_COLOUR(shot.at(dice.x, dice.y + 18), (Rgb{255, 255, 255}), "the dice");
}

TEST(Screenshot, SnakesBoardDrawsItsSnakesAndLaddersBetweenTheirCells) {
  Shot shot("GamePlaySnake", 0.2);
  expectTaken(shot);
  const eng::Vec3 last = shot.where("100");
  int goldCorners = 0;
  // Looks at four points near the cell's corners and asks for two, because a snake, a ladder or
  // the cell's number may cover some of them.
  for (float dx : {-26.0f, 26.0f})
    for (float dy : {-26.0f, 26.0f})
      goldCorners += DisplayRun::near(shot.at(last.x + dx, last.y + dy), {250, 210, 80});
  EXPECT_GE(goldCorners, 2) << "the last cell";

  int ladders = 0, snakes = 0;
  // Walks every tree of the scene with a stack of its own. Children are pushed before an object
  // without an image is skipped, so art below a plain group is still found.
  for (const eng::Object* o : shot.world->roots()) {
    std::vector<const eng::Object*> stack{o};
    while (!stack.empty()) {
      const eng::Object* j = stack.back();
      stack.pop_back();
      for (const eng::Object* c : j->children()) stack.push_back(c);
      if (!j->image) continue;
      const std::string& art = j->image->sprite.art;
      const float a = j->transform.rotation * std::numbers::pi_v<float> / 180;
      const eng::Vec3 mid = j->worldPosition();
      const float half = j->size.x * j->worldScale().x / 2;
      // The left end of the unrotated art, turned with it about its middle. Art 200 long, centred
      // on the origin and rotated by 90 degrees, has this end at (0, -100).
      const eng::Vec3 from{mid.x - half * std::cos(a), mid.y - half * std::sin(a), 0};
      if (art.rfind("ladder/", 0) == 0) {
        ++ladders;
        // Both rails run from cell to cell; a snake lying across may hide a few spots.
        const float rail = 0.36f * j->size.y * j->worldScale().y;
        int onRail = 0;
        for (float side : {-1.0f, 1.0f})
          for (float t : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f}) {
            // Goes t of the full length along the ladder, then sideways by the rail's distance.
            // For art of 200 by 50 without rotation half is 100 and rail is 18, so t = 0.2 on side
            // 1 is 40 right of the middle and 18 above it.
            const float x = mid.x + 2 * half * t * std::cos(a) - side * rail * std::sin(a);
            const float y = mid.y + 2 * half * t * std::sin(a) + side * rail * std::cos(a);
            onRail += DisplayRun::near(shot.at(x, y), {150, 96, 48});
          }
        // Ten spots are looked at, five on each rail, so up to four may be hidden.
        EXPECT_GE(onRail, 6) << art;
      } else if (art.rfind("snake/", 0) == 0) {
        ++snakes;
        // The mouth's cell number stands between the slash and the dash: in a key such as
        // "snake/97-78" the dash is at 8, so 2 characters from position 6 give "97".
        const std::string mouth = art.substr(6, art.find('-') - 6);
        const eng::Vec3 cell = shot.where(mouth);
        EXPECT_NEAR(cell.x, from.x, 1) << art;
        EXPECT_NEAR(cell.y, from.y, 1) << art;
        // A negative check: a pixel at the mouth that is not near this one colour counts as the
        // head drawn there.
        EXPECT_FALSE(DisplayRun::near(shot.at(from.x, from.y), {250, 192, 186}, 30))
            << art << ": a head on the mouth";
      }
    }
  }
  // Without these counts the test would also pass on a board with no ladders or snakes, as the
  // loop would have checked nothing.
  EXPECT_GT(ladders, 3);
  EXPECT_GT(snakes, 3);
  const eng::Vec3 dice = shot.where("DiceFace");
  EXPECT_COLOUR(shot.at(dice.x, dice.y + 25), (Rgb{255, 255, 255}), "the dice");
}

}  // namespace
