/*
 * Builds small worlds by hand, draws them into painters that record calls instead of painting, and
 * checks which calls came, where and in what order. The fixture holds one world and one drawer per
 * test, so whatever the drawer keeps between frames carries over from one draw to the next, and
 * the caching tests count frames on that. Two painters extend the recorder: one keeps a layer, the
 * other keeps sprites, and both count how often they build and how often they copy. The last two
 * tests draw nothing: they step a world and ask how long the frame loop may sleep.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

#include "frontend/ArtBook.h"
#include "frontend/FrameActivity.h"
#include "frontend/LayerCache.h"
#include "frontend/SceneDrawer.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "support/RecordingPainter.h"

namespace {

// The world gets a fixed seed, so its random numbers repeat from run to run. The book is declared
// before the drawer because members are initialised in that order and the drawer is built from the
// book.
class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() : world("", std::make_unique<eng::SeededRandom>(1)) {}

  // Makes a 50 by 50 picture with an opaque white tint. With a parent, the position counts from
  // the parent: a child at (50, 0) under one at (100, 100) is drawn at (150, 100).
  eng::Object& picture(const std::string& name, const std::string& art, eng::Vec3 at,
                       eng::Object* parent = nullptr) {
    eng::Object& o = world.create(name, parent);
    o.transform.position = at;
    o.size = {50, 50, 0};
    o.image = eng::Image{eng::Sprite{art, art}, {255, 255, 255, 255}};
    return o;
  }

  // Each call records into a fresh painter, while the drawer stays the same, so two results can be
  // compared call by call.
  RecordingPainter draw(double time = 0) {
    RecordingPainter painter;
    drawer.draw(world, painter, time);
    return painter;
  }

  eng::World world;
  frontend::ArtBook book;
  frontend::SceneDrawer drawer{book};
};

// A centre counts when it is less than 30 away on both axes. That is more than half a 50-wide
// picture, so parts drawn off its middle still match, while a neighbour 50 away does not.
bool drewNear(const RecordingPainter& p, float x, float y) {
  return std::any_of(p.calls.begin(), p.calls.end(), [&](const RecordingPainter::Call& c) {
    return std::abs(c.centre.x - x) < 30 && std::abs(c.centre.y - y) < 30;
  });
}

TEST_F(DrawingTest, DrawsVisibleObjectsParentsFirstAndSkipsHiddenOnesAndTemplates) {
  eng::Object& parent = picture("Parent", "dice/1", {100, 100, 0});
  parent.text = eng::Text{"on top", 20};
  picture("Child", "ghuti/Red", {50, 0, 0}, &parent);
  eng::Object& hidden = picture("Hidden", "ghuti/Blue", {-200, -200, 0});
  picture("UnderHidden", "ghuti/Blue", {0, 300, 0}, &hidden);
  hidden.setActive(false);
  eng::Object& templ = world.createTemplate("Template");
  templ.transform.position = {-300, 500, 0};
  templ.size = {50, 50, 0};
  templ.image = eng::Image{eng::Sprite{"dice/2", "dice/2"}, {}};

  RecordingPainter p = draw();
  EXPECT_TRUE(drewNear(p, 150, 100));
  EXPECT_FALSE(drewNear(p, -200, -200));
  // This is where UnderHidden would appear: its (0, 300) added to the hidden parent's (-200,
  // -200). It is active itself, so only its parent keeps it from being drawn.
  EXPECT_FALSE(drewNear(p, -200, 100));
  EXPECT_FALSE(drewNear(p, -300, 500));
  auto text = std::find_if(p.calls.begin(), p.calls.end(), [](const auto& c) { return c.kind == "text"; });
  ASSERT_NE(text, p.calls.end());
  EXPECT_EQ(text->text, "on top");
  // The parent's box ends at x = 125, exactly 25 from the child's centre at 150, so the strict
  // comparison passes over the parent's own picture and its text at 100. Comparing the positions
  // then shows that the parent's text comes before the child.
  auto firstChildShape = std::find_if(p.calls.begin(), p.calls.end(),
                                      [](const auto& c) { return std::abs(c.centre.x - 150) < 25; });
  EXPECT_LT(text - p.calls.begin(), firstChildShape - p.calls.begin());
}

TEST_F(DrawingTest, ShowsAFieldsPlaceholderUntilTypedAndACaretWhileFocused) {
  eng::Object& field = world.create("Name");
  field.size = {300, 60, 0};
  field.input = eng::InputField{"", "Red player", 16, ";"};
  EXPECT_EQ(draw().texts(), std::vector<std::string>{"Red player"});

  // The field stands at the origin, so a tap there gives it the focus that typing needs.
  ASSERT_TRUE(world.input().tapAt({0, 0, 0}));
  // The semicolon is listed in the field's last setting and is dropped from what was typed, which
  // leaves "Zoe".
  ASSERT_TRUE(world.input().type("Zoe;"));
  RecordingPainter typed = draw();
  EXPECT_EQ(typed.texts(), std::vector<std::string>{"Zoe"});
  world.input().clearFocus();
  // The text is the same in both drawings, so the calls that disappear with the focus are the
  // caret's.
  EXPECT_LT(draw().calls.size(), typed.calls.size());
}

TEST_F(DrawingTest, DarkensEverythingDuringAFade) {
  world.registerScene("Next", [](eng::World&) {});
  picture("Thing", "dice/3", {0, 0, 0});
  // Without a fade the last call is not a rectangle, so a rectangle found last further down must
  // come from the fade.
  EXPECT_NE(draw().calls.back().kind, "rect");
  ASSERT_TRUE(world.transition().request("Next", 2));
  // Steps partway into the fade, where the darkness is neither absent nor complete.
  world.step(0.25);
  RecordingPainter p = draw();
  const auto& last = p.calls.back();
  EXPECT_EQ(last.kind, "rect");
  EXPECT_EQ(last.w, 720);
  EXPECT_EQ(last.h, 1280);
  // The transition's alpha runs from 0 to 1 and the colour's from 0 to 255; the tolerance leaves
  // room for rounding. The check after it rules out a match of zero with zero.
  EXPECT_NEAR(last.color.a, world.transition().alpha() * 255, 1.5);
  EXPECT_GT(last.color.a, 0);
}

TEST_F(DrawingTest, ShakesADiceFaceAndPulsesAHaloOnABlinkingPiece) {
  eng::Object& face = picture("DiceFace", "dice/4", {0, 0, 0});
  face.animator = eng::Animator{false, {{"Shake", false}}};
  eng::Object& ghuti = picture("Red1", "ghuti/Red", {200, 0, 0});
  ghuti.animator = eng::Animator{true, {{"Blink", false}}};
  // Counts polygons around the dice at x = 0. An upright face uses none, so a polygon here means
  // that the face was drawn turned.
  auto turned = [](const RecordingPainter& p) {
    return std::count_if(p.calls.begin(), p.calls.end(),
                         [](const auto& c) { return c.kind == "polygon" && std::abs(c.centre.x) < 40; });
  };
  auto rings = [](const RecordingPainter& p) {
    return std::count_if(p.calls.begin(), p.calls.end(),
                         [](const auto& c) { return c.kind == "ring" && std::abs(c.centre.x - 200) < 5; });
  };
  EXPECT_EQ(turned(draw(0.1)), 0);
  // The piece may have rings of its own, so the halo is measured as an increase over this count,
  // taken at the same time of 0.1 to leave the parameter as the only difference.
  const long plainRings = rings(draw(0.1));
  EXPECT_FALSE(frontend::SceneDrawer::animating(world));

  face.animator->enabled = true;
  face.animator->setBool("Shake", true);
  ghuti.animator->setBool("Blink", true);
  EXPECT_TRUE(frontend::SceneDrawer::animating(world));
  EXPECT_GT(turned(draw(0.1)), 0);
  EXPECT_GT(rings(draw(0.1)), plainRings);
}

// A painter that keeps a layer the way the window's painter does, noting what went into it.
class LayerPainter : public RecordingPainter {
 public:
  // Notes where the layer's calls will begin. An index is kept because an iterator into the calls
  // could become invalid as the vector grows.
  bool beginLayer() override {
    ++built;
    inLayer = true;
    layer.clear();
    mark = calls.size();
    return true;
  }
  // Copies the calls made since the mark into the layer but leaves them in the list too, so the
  // frame that builds a layer still shows its contents among its calls. The list must not be
  // cleared between beginning and ending a layer.
  void endLayer() override {
    layer.assign(calls.begin() + static_cast<long>(mark), calls.end());
    inLayer = false;
  }
  // Adds no call, so what is copied from the layer is absent from the frame's calls; the tests use
  // this to tell copying from direct drawing. An empty layer reports false.
  bool drawLayer() override {
    ++copied;
    return !layer.empty();
  }
  int built = 0, copied = 0;
  bool inLayer = false;
  size_t mark = 0;
  std::vector<Call> layer;
};

TEST_F(DrawingTest, DrawsTheSettledStartOfTheSceneOnceAndThenCopiesIt) {
  // The cells stand from x = -300 to 250 and never move, while the mover created after them
  // changes its place in every frame.
  for (int i = 0; i < 12; ++i) picture("Cell" + std::to_string(i), "cell/plain", {-300.0f + 50 * i, 0, 0});
  eng::Object& mover = picture("Mover", "ghuti/Red", {0, 300, 0});
  LayerPainter painter;
  auto frame = [&] {
    mover.transform.position.x += 1;
    painter.calls.clear();
    drawer.draw(world, painter, 0);
  };
  // Draws exactly kSettleFrames frames, which is not yet enough; the one after them builds the
  // layer.
  for (uint64_t i = 1; i <= frontend::LayerCache::kSettleFrames; ++i) frame();
  EXPECT_EQ(painter.built, 0);
  frame();
  ASSERT_EQ(painter.built, 1);
  // Draws the same twelve cells straight through a separate book to get the calls the layer should
  // hold. Equal sizes also prove that the mover stayed out of it.
  RecordingPainter direct;
  frontend::ArtBook otherBook;
  for (int i = 0; i < 12; ++i) {
    frontend::Pen pen(direct, {-300.0f + 50 * i, 0});
    otherBook.draw("cell/plain", pen, frontend::ArtContext{50, 50, {255, 255, 255, 255}, 0});
  }
  ASSERT_EQ(painter.layer.size(), direct.calls.size());
  for (size_t i = 0; i < direct.calls.size(); ++i) EXPECT_EQ(painter.layer[i].kind, direct.calls[i].kind);

  frame();
  EXPECT_EQ(painter.built, 1);
  EXPECT_GE(painter.copied, 1);
  EXPECT_FALSE(drewNear(painter, -300, 0));
  EXPECT_TRUE(drewNear(painter, mover.transform.position.x, 300));

  world.find("Cell0")->transform.position.y = 5;
  frame();
  // The cell at -250 did not change. It is drawn directly because the change to Cell0 makes the
  // whole layer stale.
  EXPECT_TRUE(drewNear(painter, -250, 0)) << "a change at the start draws the scene directly again";
  // The frame that showed the change counts as the first, so these bring the total to
  // kSettleFrames + 1, as for the first layer.
  for (uint64_t i = 0; i < frontend::LayerCache::kSettleFrames; ++i) frame();
  EXPECT_EQ(painter.built, 2);
}

// The pieces are drawn above the settled board and never go into its layer, so a piece that starts,
// stops or walks never has the layer drawn again; a cell drawn after a piece stays above it too, as
// in draw order, wherever the piece stands.
TEST_F(DrawingTest, KeepsTheBoardInTheLayerWhilePiecesComeAndGoAboveIt) {
  // The box is only 10 wide and does not reach Cell0 at -300, so a later effect of the board on
  // that cell cannot come from overlapping boxes.
  eng::Object& board = picture("Board", "board/ludo", {0, 0, 0});
  board.size = {10, 10, 0};
  for (int i = 0; i < 12; ++i) picture("Cell" + std::to_string(i), "cell/plain", {-300.0f + 50 * i, 0, 0});
  eng::Object& mover = picture("Mover", "ghuti/Red", {0, 300, 0});
  picture("Resting", "ghuti/Blue", {0, -400, 0});
  picture("Late", "cell/plain", {300, -500, 0});
  LayerPainter painter;
  auto frame = [&](float step) {
    mover.transform.position.x += step;
    painter.calls.clear();
    drawer.draw(world, painter, 0);
  };
  for (uint64_t i = 0; i <= frontend::LayerCache::kSettleFrames; ++i) frame(1);
  ASSERT_EQ(painter.built, 1);
  // Gives the index of the first call within 10 of a point, or -1 for none. The index doubles as
  // the place in draw order.
  auto near = [](const std::vector<RecordingPainter::Call>& calls, float x, float y) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (std::abs(calls[i].centre.x - x) < 10 && std::abs(calls[i].centre.y - y) < 10)
        return static_cast<long>(i);
    return -1L;
  };
  EXPECT_GE(near(painter.layer, -300, 0), 0) << "the cells are in the layer";
  EXPECT_LT(near(painter.layer, 0, -400), 0) << "a piece at rest is not";
  EXPECT_LT(near(painter.layer, 300, -500), 0) << "nor a cell drawn after the pieces";

  // The mover walks for 20 frames and rests for 20, over three times the settling period, so a
  // layer that depended on it would have been built again.
  for (int i = 0; i < 3 * static_cast<int>(frontend::LayerCache::kSettleFrames); ++i)
    frame(i % 40 < 20 ? 2 : 0);
  EXPECT_EQ(painter.built, 1) << "a piece that walks, stops and walks again leaves the layer as it is";
  const long resting = near(painter.calls, 0, -400), late = near(painter.calls, 300, -500);
  ASSERT_GE(resting, 0);
  ASSERT_GE(late, 0);
  EXPECT_GT(late, resting) << "the late cell is drawn over the pieces, in draw order";

  // A board's art paints past its box: while it changes, the board and what follows it stay out of
  // the layer; once it settles again the layer is drawn anew.
  for (uint64_t i = 0; i <= frontend::LayerCache::kSettleFrames; ++i) {
    // The red value starts at 0, unlike the 255 that picture() sets, and wraps back to 0 after
    // 255, so the board differs from the previous frame in each round.
    board.image->tint.r = static_cast<uint8_t>(i);
    frame(1);
  }
  EXPECT_GE(near(painter.calls, -300, 0), 0) << "the cells are drawn directly over the changing board";
  for (uint64_t i = 0; i <= frontend::LayerCache::kSettleFrames; ++i) frame(1);
  EXPECT_EQ(painter.built, 2);
}

// A painter that keeps sprites the way the window's painter does: it paints a key's picture the
// first time and only copies it afterwards.
class SpritePainter : public RecordingPainter {
 public:
  void drawSprite(uint64_t key, const frontend::PaintRect& box, const std::function<void()>& paint) override {
    // The insertion succeeds only for a new key, so only then does the paint callback add calls. A
    // later copy leaves just its box.
    if (kept.insert(key).second) {
      paint();
      ++made;
    }
    copies.push_back(box);
  }
  std::set<uint64_t> kept;
  std::vector<frontend::PaintRect> copies;
  int made = 0;
};

// Pieces of the same look share one sprite, copied where each stands, in a box that holds their
// shadows and rims; what turns (a shaking dice) or moves with time (a roll prompt) is drawn afresh,
// and with caching off nothing is kept at all.
TEST_F(DrawingTest, DrawsEachLookOnceIntoASpriteAndCopiesIt) {
  for (int i = 0; i < 4; ++i) picture("Red" + std::to_string(i), "ghuti/Red", {-150.0f + 100 * i, 0, 0});
  picture("Blue0", "ghuti/Blue", {0, 200, 0});
  eng::Object& dice = picture("Dice", "dice/3", {0, -300, 0});
  dice.animator = eng::Animator{};
  picture("Prompt", "prompt/roll", {0, -500, 0});
  SpritePainter painter;
  drawer.draw(world, painter, 0);
  EXPECT_EQ(painter.made, 3) << "one sprite for the red pieces, one for the blue, one for the still dice";
  ASSERT_EQ(painter.copies.size(), 6u) << "the five pieces and the still dice";
  // The third copy is Red2, at -150 + 200 = 50, so a shared sprite still lands at each piece's own
  // place.
  EXPECT_FLOAT_EQ(painter.copies[2].cx, -150.0f + 200);
  EXPECT_GT(painter.copies[0].w, 50 + 2 * 6.0f) << "the box holds the piece's shadow and rim";
  // Copies add no calls, so any growth past this count in the next frame comes from art painted
  // directly.
  const size_t direct = painter.calls.size();
  drawer.draw(world, painter, 0.5);
  EXPECT_EQ(painter.made, 3) << "the second frame only copies";
  EXPECT_GT(painter.calls.size(), direct) << "the roll prompt is painted again as it pulses";

  dice.animator->setBool("Shake", true);
  painter.copies.clear();
  drawer.draw(world, painter, 0.7);
  EXPECT_EQ(painter.copies.size(), 5u) << "the shaking dice is painted directly";

  // A new painter has no keys yet, so even one sprite request would show up in its counts.
  SpritePainter plain;
  drawer.setCaching(false);
  drawer.draw(world, plain, 0);
  EXPECT_EQ(plain.made, 0);
  EXPECT_TRUE(plain.copies.empty());
}

// A backdrop that covers the frame goes on to every edge of a drawable of any shape.
TEST_F(DrawingTest, StretchesWhatCoversTheFrameToTheDrawablesEdges) {
  class WidePainter : public RecordingPainter {
   public:
    // The area is larger than the 720 by 1280 frame in both directions.
    frontend::PaintRect visibleArea() const override { return {0, 0, 1000, 1400}; }
  };
  eng::Object& back = picture("Backdrop", "board/background", {0, 0, 0});
  back.size = {720, 1280, 0};
  // Polygons and lines are recorded with a width of 0, so they have no say in the result.
  auto widest = [](const RecordingPainter& p) {
    float most = 0;
    for (const RecordingPainter::Call& c : p.calls) most = std::max(most, c.w);
    return most;
  };
  WidePainter wide;
  drawer.draw(world, wide, 0);
  EXPECT_GE(widest(wide), 1000) << "the backdrop's bands reach both side edges";
  EXPECT_LT(widest(draw()), 721) << "in a drawable of the frame's shape it keeps the frame's width";
  // The height still covers the frame but the width falls 20 short, which is enough to stop the
  // stretching.
  back.size = {700, 1280, 0};
  WidePainter again;
  drawer.draw(world, again, 0);
  EXPECT_LT(widest(again), 701) << "what does not cover the frame keeps its size";
}

TEST(FrameActivity, SleepsOnlyWhenNothingCanChangeAndWakesForTheNextTimer) {
  eng::World world("", std::make_unique<eng::SeededRandom>(1));
  eng::Object& thing = world.create("Thing");
  thing.size = {10, 10, 0};
  frontend::FrameActivity activity;
  // Frames until the loop may sleep, and for how long.
  auto settle = [&](double& idle) {
    // Tries at most 30 frames, half a second of world time. The result is the number of frames
    // that stayed awake before the first quiet one, or -1 if none was quiet.
    for (int i = 0; i < 30; ++i) {
      world.step(1.0 / 60);
      if ((idle = activity.idleTime(world)) > 0) return i;
    }
    return -1;
  };
  double idle = 0;
  EXPECT_GE(settle(idle), 0);
  EXPECT_TRUE(std::isinf(idle));

  thing.transform.position.x += 5;
  EXPECT_EQ(activity.idleTime(world), 0);
  EXPECT_GE(settle(idle), 1);

  struct Waiter : eng::ComponentOf<Waiter> {};
  Waiter& waiter = thing.addComponent<Waiter>();
  waiter.invoke(2, [] {});
  EXPECT_GE(settle(idle), 0);
  // Settling uses up no more than half a second of the two, so at least about 1.5 remain.
  EXPECT_GT(idle, 1.5);
  EXPECT_LE(idle, 2.0);
  world.setTimeScale(0.5);
  // At half speed the remaining 1.5 or more world seconds take twice as long in real time, hence
  // over 3.
  EXPECT_GT(activity.idleTime(world), 3);
  // With time stopped the timer never comes due, so there is nothing to wake for.
  world.setTimeScale(0);
  EXPECT_TRUE(std::isinf(activity.idleTime(world)));
}

// A routine that waits seconds lets the loop sleep until it is due, one that waits for the next frame
// does not; a timer that fires keeps the loop awake for a few frames, even when nothing visible
// changed, since a component may act on what it did in the next frames.
TEST(FrameActivity, SleepsUntilARoutineIsDueAndStaysAwakeAfterWhatWaitedRan) {
  eng::World world("", std::make_unique<eng::SeededRandom>(1));
  eng::Object& thing = world.create("Thing");
  struct Waiter : eng::ComponentOf<Waiter> {
    int ticks = 0;
    eng::Routine pause(double seconds) { co_await eng::WaitSeconds{seconds}; }
    // Never ends by itself, so the test has to stop it through its handle before it can expect the
    // loop to sleep again.
    eng::Routine everyFrame() {
      for (;;) {
        ++ticks;
        co_await eng::NextFrame{};
      }
    }
  };
  Waiter& waiter = thing.addComponent<Waiter>();
  frontend::FrameActivity activity;
  auto quietAfter = [&](double& idle) {
    for (int i = 0; i < 30; ++i) {
      world.step(1.0 / 60);
      if ((idle = activity.idleTime(world)) > 0) return i;
    }
    return -1;
  };
  double idle = 0;
  waiter.startRoutine(waiter.pause(3));
  ASSERT_GE(quietAfter(idle), 0) << "a routine waiting seconds keeps the loop awake";
  EXPECT_GT(idle, 2.5);
  EXPECT_LE(idle, 3.0);

  eng::RoutineHandle ticking = waiter.startRoutine(waiter.everyFrame());
  // The three-second pause is still waiting too; the routine due soonest decides.
  EXPECT_EQ(quietAfter(idle), -1) << "the loop slept while a routine waited for the next frame";
  waiter.stopRoutine(ticking);

  world.step(3.0);  // the pause ends
  world.step(1.0 / 60);
  waiter.invoke(0.5, [] {});
  ASSERT_GE(quietAfter(idle), 0);
  EXPECT_LE(idle, 0.5);
  // Goes just past the moment the timer is due, so it fires within this step.
  world.step(idle + 0.01);
  EXPECT_EQ(activity.idleTime(world), 0) << "the frame after a timer fired may be followed by more";
  EXPECT_GE(quietAfter(idle), 1);
  // The pause has ended, the ticking routine is stopped and the timer has fired, so no wake-up is
  // left.
  EXPECT_TRUE(std::isinf(idle));
}

}  // namespace
