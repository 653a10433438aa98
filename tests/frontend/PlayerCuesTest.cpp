/*
 * Checks the cues that SceneDrawer gives players and the spacing of the boards. The CuesTest cases
 * build small scenes by hand, draw them into a recording painter and read back the shapes, sizes,
 * colours and texts. Each case keeps one drawer and one book, so changing the world and drawing
 * again also tests what the drawer carries from frame to frame. The remaining tests do without the
 * drawer: one paints backdrops straight from the book, the other loads the real boards and
 * measures their objects. Coordinates start at the middle of the frame, with y pointing up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

#include "../support/Harness.h"
#include "frontend/ArtBook.h"
#include "frontend/Palette.h"
#include "frontend/SceneDrawer.h"
#include "ludo/WinnerList.h"
#include "match/MatchColors.h"
#include "match/SceneManagementGame.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/BoardGeometry.h"
#include "scenes/SnakesLayout.h"
#include "snakes/DiceAndTurnSnake.h"
#include "support/RecordingPainter.h"

namespace {

// A recording painter that keeps a retained layer, as the desktop painter does.
class KeepingPainter : public RecordingPainter {
 public:
  // Counting the builds lets a test tell a layer that was reused from one that was built again.
  bool beginLayer() override {
    ++built;
    return true;
  }
  // Reports a layer only after one has been begun. It records no calls, so in a frame that reuses
  // the layer the list holds just what was drawn outside it.
  bool drawLayer() override { return built > 0; }
  int built = 0;
};

// The random source has a fixed seed, so each run sees the same world. The book is declared before
// the drawer because the drawer is constructed from it.
class CuesTest : public ::testing::Test {
 protected:
  CuesTest() : world("", std::make_unique<eng::SeededRandom>(1)) {}

  // Creates an object that shows the given art with a white tint. The position is relative to the
  // parent when one is given, and the same string fills both fields of the sprite.
  eng::Object& picture(const std::string& name, const std::string& art, eng::Vec3 at, eng::Vec3 size,
                       eng::Object* parent = nullptr) {
    eng::Object& o = world.create(name, parent);
    o.transform.position = at;
    o.size = size;
    o.image = eng::Image{eng::Sprite{art, art}, {255, 255, 255, 255}};
    return o;
  }

  eng::World world;
  frontend::ArtBook book;
  frontend::SceneDrawer drawer{book};
};

// True when p drew a gold rounded rectangle wider than w around (x, y): the glow of the panel on turn.
bool glowsAt(const RecordingPainter& p, float x, float y, float w) {
  // The width test is strict, so the panel's own rectangle, exactly w wide, does not count as a
  // glow. Centres may be off by less than one unit.
  return std::any_of(p.calls.begin(), p.calls.end(), [&](const RecordingPainter::Call& c) {
    return c.kind == "roundRect" && c.w > w && std::abs(c.centre.x - x) < 1 && std::abs(c.centre.y - y) < 1 &&
           c.color.r == 247 && c.color.g == 196 && c.color.a == 255;
  });
}

TEST_F(CuesTest, ThePanelOfTheColourOnTurnGlowsAboveTheKeptLayer) {
  SceneManagementGame& controller = world.create("SceneManagement").addComponent<SceneManagementGame>();
  for (int i = 0; i < 10; ++i)
    picture("Cell" + std::to_string(i), "cell/plain", {-300.0f + 60 * i, 0, 0}, {46, 46, 0});
  picture("RedPanel", "panel/player", {-185, -420, 0}, {320, 110, 0});
  picture("BluePanel", "panel/player", {185, -420, 0}, {320, 110, 0});
  // The turn is matched to a panel by name: "Blue" leads to "BluePanel".
  controller.IsTurnOf = "Blue";
  EXPECT_EQ(frontend::SceneDrawer::panelOnTurn(world), "BluePanel");

  KeepingPainter painter;
  // Repeating an unchanged scene gives the still pictures time to settle into the layer. Clearing
  // the calls on each pass leaves only the last frame for the checks.
  for (int i = 0; i < 40; ++i) {
    painter.calls.clear();
    drawer.draw(world, painter, 0);
  }
  ASSERT_EQ(painter.built, 1) << "the cells settle into the kept layer";
  EXPECT_TRUE(glowsAt(painter, 185, -420, 320)) << "the panels are drawn above it";

  // Only the turn changes here. A glow kept inside the layer would either stay on the blue panel
  // or force a second build, and the checks below rule out both.
  controller.IsTurnOf = "Red";
  painter.calls.clear();
  drawer.draw(world, painter, 0);
  EXPECT_EQ(painter.built, 1) << "a new colour on turn leaves the layer as it is";
  EXPECT_TRUE(glowsAt(painter, -185, -420, 320));
  EXPECT_FALSE(glowsAt(painter, 185, -420, 320));

  // With no colour on turn, the red panel that glowed in the previous frame must lose its glow.
  controller.IsTurnOf.clear();
  RecordingPainter plain;
  drawer.draw(world, plain, 0);
  EXPECT_FALSE(glowsAt(plain, -185, -420, 320));
}

TEST_F(CuesTest, AListThatRunsPastItsBoxShowsItsNewestRowsInsideTheBoxUnlessItsRowsAreTapped) {
  eng::Object& box = world.create("Lines");
  box.transform.position = {0, 100, 0};
  box.size = {600, 100, 0};
  box.layout = eng::LayoutArea{eng::LayoutArea::Axis::Vertical, 20, 1, 0, {0, 40, 0}};
  for (int i = 0; i < 12; ++i) {
    eng::Object& row = world.create("Row" + std::to_string(i), &box);
    row.size = {580, 20, 0};
    row.text = eng::Text{"line " + std::to_string(i), 16, {20, 20, 20, 255}, eng::TextAlign::Left};
  }
  RecordingPainter p;
  drawer.draw(world, p, 0);
  EXPECT_EQ(p.texts(), (std::vector<std::string>{"line 7", "line 8", "line 9", "line 10", "line 11"}));
  // The box is centred on y 100 and is 100 high, so its edges lie at 150 and 50; the extra half
  // unit allows for rounding.
  for (const RecordingPainter::Call& c : p.calls) {
    EXPECT_LE(c.centre.y + c.h / 2, 150.5f) << c.text;
    EXPECT_GE(c.centre.y - c.h / 2, 49.5f) << c.text;
  }

  // A button on a single row is enough to make the whole list keep its places, so all twelve rows
  // are drawn, even those past the box.
  box.child(0)->button = eng::Button{[](eng::Object&) {}, true};
  RecordingPainter tapped;
  drawer.draw(world, tapped, 0);
  EXPECT_EQ(tapped.texts().size(), 12u) << "rows that take taps stay where the taps find them";
}

TEST_F(CuesTest, ASeatSetToNoneIsDrawnFadedWithItsTypeControlClearInGrey) {
  eng::Object& seat = picture("Red", "menu/seat", {0, 0, 0}, {680, 196, 0});
  eng::Object& header = world.create("Header", &seat);
  eng::Object& type = picture("PlayerType", "button/type", {-78, 52, 0}, {180, 60, 0}, &header);
  type.image->tint = {150, 30, 30, 255};
  type.text = eng::Text{"PLAYER", 26, {255, 255, 255, 255}};
  picture("RedAvatar1", "avatar/1", {-270, -42, 0}, {92, 92, 0}, &seat);
  // Draws the scene anew on each call, so it sees the current text, and returns the strongest
  // alpha among the shapes centred within 20 units of the point. The maximum is used because a
  // picture may consist of several shapes of different opacity.
  auto alphas = [&](float x, float y) {
    RecordingPainter p;
    drawer.draw(world, p, 0);
    uint8_t most = 0;
    for (const auto& c : p.calls)
      if (std::abs(c.centre.x - x) < 20 && std::abs(c.centre.y - y) < 20) most = std::max(most, c.color.a);
    return most;
  };
  EXPECT_EQ(alphas(-270, -42), 255);
  // The caption of the type control is the only thing changed, so the drawer has to read the
  // seat's state from that text.
  type.text->text = "NONE";
  EXPECT_LT(alphas(-270, -42), 128) << "the avatars of a seat that is off fade";
  EXPECT_EQ(alphas(-78, 52), 255) << "the control that brings the seat back stays clear";
  RecordingPainter p;
  drawer.draw(world, p, 0);
  // Equal red and green rule out the seat's own tint of 150, 30, 30, and the lower bound of 100
  // rules out dark shapes such as a black shadow.
  const bool grey = std::any_of(p.calls.begin(), p.calls.end(), [](const auto& c) {
    return c.kind == "roundRect" && std::abs(c.centre.x + 78) < 1 && c.color.r == c.color.g &&
           c.color.r > 100;
  });
  EXPECT_TRUE(grey) << "and is painted grey instead of the seat's colour";
}

TEST_F(CuesTest, ACountOnACrowdedCellsDotCoversTheColoursMarkSoTheDigitReads) {
  eng::Object& dot = picture("MarkerGreen", "marker/Green", {0, 0, 0}, {18, 18, 0});
  eng::Object& count = world.create("MarkerGreenCount", &dot);
  count.size = {18, 18, 0};
  count.text = eng::Text{"", 12, {255, 255, 255, 255}};
  const eng::Color green = frontend::Palette::base(frontend::Palette::indexOf("Green"));
  // The white parts drawn on the dot that no later disc in the dot's colour covers.
  auto uncoveredWhite = [&]() {
    // Goes through the calls in painting order, because a later shape hides an earlier one. White
    // parts are counted until a disc in the dot's colour is painted over them, which sets the
    // count back to zero. Text is not counted, or the white digit would pass for a mark.
    RecordingPainter p;
    drawer.draw(world, p, 0);
    int white = 0;
    for (const RecordingPainter::Call& c : p.calls) {
      const bool isWhite = c.color.r == 255 && c.color.g == 255 && c.color.b == 255 && c.kind != "text";
      if (isWhite && c.w < 18 * 0.8f) ++white;  // inside the dot's white rim
      // The limit is 18 * 0.8 = 14.4 units, and the 0.1 of slack keeps float rounding from
      // rejecting a disc of exactly that width. A smaller green disc would not hide the whole
      // mark.
      if (c.kind == "circle" && c.color.r == green.r && c.color.g == green.g && c.w >= 18 * 0.8f - 0.1f &&
          white > 0)
        white = 0;
    }
    return std::make_pair(white, p.texts());
  };
  // The count object already exists here, but its text is empty, which must be treated as no
  // count.
  EXPECT_GT(uncoveredWhite().first, 0) << "a dot without a count carries its colour's mark";
  count.text->text = "2";
  auto [markLeft, texts] = uncoveredWhite();
  EXPECT_EQ(markLeft, 0) << "the count is written on the plain colour";
  EXPECT_EQ(texts, (std::vector<std::string>{"2"}));
}

TEST_F(CuesTest, ACaptionOnItsOwnButtonKeepsClearOfTheRoundedEnds) {
  // The caption and its button picture share one object, while the title below has text and no
  // image; that difference is what the two width checks compare.
  eng::Object& type = picture("PlayerType", "button/type", {-78, 52, 0}, {180, 60, 0});
  type.text = eng::Text{"COMPUTER", 26, {255, 255, 255, 255}};
  eng::Object& label = world.create("Title");
  label.size = {180, 60, 0};
  label.text = eng::Text{"YELLOW", 30, {120, 90, 10, 255}};
  type.button = eng::Button{[](eng::Object&) {}, true};
  RecordingPainter p;
  drawer.draw(world, p, 0);
  std::map<std::string, RecordingPainter::Call> drawn;
  for (const RecordingPainter::Call& c : p.calls)
    if (c.kind == "text") drawn[c.text] = c;
  // Asserted before the lookups because operator[] adds an empty call for a missing text, and its
  // width could satisfy the upper bound below.
  ASSERT_EQ(drawn.count("COMPUTER"), 1u);
  // The bound is 180 - 60 * 0.5 = 150 units, which leaves a quarter of the button's height free at
  // each end.
  EXPECT_LE(drawn["COMPUTER"].w, 180 - 60 * 0.5f) << "the caption box stops short of both rounded ends";
  EXPECT_NEAR(drawn["COMPUTER"].centre.x, -78, 0.5f) << "and stays centred";
  EXPECT_EQ(drawn["YELLOW"].w, 180) << "a plain label keeps its whole width";
}

TEST(Backdrops, TheirDecorationsStayInsideTheFrameSoNothingPaintsIntoTheBars) {
  frontend::ArtBook book;
  for (const std::string key :
       {"board/background", "snakes/background", "menu/background", "splash/background"}) {
    RecordingPainter p;
    // The context has the size of the whole frame and the pen sits at its middle, so the edges lie
    // 360 units to each side and 640 above and below.
    book.draw(key, frontend::Pen(p, {0, 0}), frontend::ArtContext{720, 1280, {255, 255, 255, 255}, 0});
    for (const auto& c : p.calls) {
      if (c.kind == "polygon" || c.kind == "line") continue;
      // The outer edge is the centre plus half the size: a disc centred at x 300 may be at most
      // 121 wide, half a unit of tolerance included.
      EXPECT_LE(std::abs(c.centre.x) + c.w / 2, 360.5f) << key << " " << c.kind;
      EXPECT_LE(std::abs(c.centre.y) + c.h / 2, 640.5f) << key << " " << c.kind;
    }
  }
}

// Rectangle overlap of two objects' drawn boxes (world position, size times world scale).
bool overlaps(const eng::Object& a, const eng::Object& b) {
  // Reduces an object to its centre and half sizes. The absolute value keeps a mirrored object,
  // whose scale is negative, from getting a negative size. Rotation is not taken into account.
  auto box = [](const eng::Object& o) {
    eng::Vec3 p = o.worldPosition(), s = o.worldScale();
    return std::array<float, 4>{p.x, p.y, std::abs(o.size.x * s.x) / 2, std::abs(o.size.y * s.y) / 2};
  };
  auto [ax, ay, aw, ah] = box(a);
  auto [bx, by, bw, bh] = box(b);
  // Boxes overlap only if they do so on both axes. Touching edges do not count: two boxes 100 wide
  // with centres 100 apart give 100 < 100, which is false.
  return std::abs(ax - bx) < aw + bw && std::abs(ay - by) < ah + bh;
}

TEST(BoardLooks, RankLabelsAvatarsCrowdedCellDotsAndCellNumbersKeepClearOfEachOther) {
  Harness h;
  h.load(MatchColors::SnakeScene);
  const eng::Object* label = WinnerList::GetWinner()->Badge.get();
  ASSERT_NE(label, nullptr);
  for (const std::string& colour : MatchColors::All()) {
    eng::Object* area = h.find(colour + "Area");
    // The template is copied under each colour's area and centred on it, so the measured box
    // includes the area's own place and scale.
    eng::Object& copy = h.world().instantiate(*label, area);
    copy.transform.position = {0, 0, 0};
    for (const std::string& other : MatchColors::All()) {
      EXPECT_FALSE(overlaps(copy, *h.find(other + "Avatar")))
          << colour << " label on " << other << "'s avatar";
      EXPECT_FALSE(overlaps(copy, *h.find("Board")));
    }
    for (const char* control : {"LeaveButton", "SoundButton", "ConsoleButton", "cahcha"})
      EXPECT_FALSE(overlaps(copy, *h.find(control))) << colour << " label on " << control;
  }
  // A ghuti stands at its cell's centre; the digits on the number plate in the corner (the plate less
  // its padding) stay clear of its disc, and the plate stays inside its cell.
  const float ghutiRadius = DiceAndTurnSnake::turn()->ghutisInstances[0]->size.x / 2;
  constexpr float kPadding = 3;
  for (int n = 1; n <= SnakesLayout::kCells; ++n) {
    const eng::Object& plate = *h.find("CellNumber" + std::to_string(n));
    eng::Vec3 d = plate.worldPosition() - h.find(std::to_string(n))->worldPosition();
    // Gives the distance along x from the cell's centre to the nearest edge of the digits, or 0
    // when the centre lies within their span. An offset of 20 and a plate 20 wide give 20 - 10 + 3
    // = 13. Together with the same step for y, hypot yields the straight distance to compare with
    // the disc's radius.
    const float nx = std::max(0.0f, std::abs(d.x) - plate.size.x / 2 + kPadding);
    const float ny = std::max(0.0f, std::abs(d.y) - plate.size.y / 2 + kPadding);
    EXPECT_GT(std::hypot(nx, ny), ghutiRadius) << n;
    EXPECT_LE(std::abs(d.x) + plate.size.x / 2, SnakesLayout::kCellSize / 2) << n;
    EXPECT_LE(std::abs(d.y) + plate.size.y / 2, SnakesLayout::kCellSize / 2) << n;
  }
  for (const SnakesLayout::Jump& ladder : SnakesLayout::Ladders()) {
    eng::Vec3 along = SnakesLayout::CellPosition(ladder.to) - SnakesLayout::CellPosition(ladder.from);
    // The absolute values fold left and right leaning ladders into one range of 0 to 90 degrees. A
    // ladder two units across and one up lies at about 27 degrees and fails; two across and two up
    // gives 45 and passes.
    EXPECT_GT(std::atan2(std::abs(along.y), std::abs(along.x)) * 180 / std::numbers::pi, 35)
        << ladder.from << "-" << ladder.to << " lies nearly flat";
  }

  h.load(MatchColors::LudoScene);
  // Fetched after the load, because the pointers taken above belong to the snake board.
  const eng::Object* marker = SceneManagementGame::SceneManagement()->AlertPrefab.get();
  ASSERT_NE(marker, nullptr);
  for (const eng::Object* dot : marker->children()) {
    // The position is relative to the marker, so the limit of half a square holds for a marker
    // standing at its square's centre.
    const eng::Vec3 at = dot->transform.position;
    EXPECT_LE(std::abs(at.x) + dot->size.x / 2, BoardGeometry::kSquare / 2) << dot->name();
    EXPECT_LE(std::abs(at.y) + dot->size.y / 2, BoardGeometry::kSquare / 2) << dot->name();
  }
}

}  // namespace
