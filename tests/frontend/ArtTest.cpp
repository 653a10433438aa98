/*
 * Checks that ArtBook paints what the game's scenes ask for, judging by the calls a
 * RecordingPainter kept rather than by pixels. One test loads the scenes in turn, gathers their
 * art keys into a set and draws each key once. The others draw chosen keys and read the recorded
 * calls for the fallback shape, for distinct outlines and for the number of pips.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "../support/Harness.h"
#include "app/MatchSetup.h"
#include "frontend/ArtBook.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/SceneManagementGame.h"
#include "menu/MenuScreenHandle.h"
#include "snakes/DiceAndTurnSnake.h"
#include "support/RecordingPainter.h"

namespace {

// Walks the tree depth first and accepts null, so callers can pass a template reference without
// testing it first. The set drops repeats, so art shared by several objects is kept once.
void collectTree(const eng::Object* o, std::set<std::string>& keys) {
  if (!o) return;
  if (o->image && !o->image->sprite.art.empty()) keys.insert(o->image->sprite.art);
  for (const eng::Object* c : o->children()) collectTree(c, keys);
}

// Works on any range of sprites, whatever container a component keeps them in. Sprites without an
// art key are passed over, since there is nothing to look up in the book.
template <class Sprites>
void collectSprites(const Sprites& sprites, std::set<std::string>& keys) {
  for (const eng::Sprite& s : sprites)
    if (!s.art.empty()) keys.insert(s.art);
}

// Every art key a scene can show: on its objects, on the templates its components copy from, and in
// the pictures its components put on objects later.
std::set<std::string> artKeysOf(const std::string& scene) {
  // The harness and its world end with this call; the result holds copied strings, so it stays
  // valid afterwards.
  Harness h;
  app::MatchSetup::load(h.world(), scene, {});
  std::set<std::string> keys;
  for (const eng::Object* root : h.world().roots()) collectTree(root, keys);
  // Each controller is tested for null before use, so the same function serves menu and board
  // scenes alike.
  if (auto* c = SceneManagementGame::SceneManagement().get()) {
    collectTree(c->AlertPrefab.get(), keys);
    collectTree(c->countPrefab.get(), keys);
  }
  if (auto* r = WinnerList::GetWinner().get()) {
    collectTree(r->ListInfo.get(), keys);
    collectTree(r->Badge.get(), keys);
    collectSprites(r->ghutis, keys);
    collectSprites(r->avatrs, keys);
    collectSprites(r->rankBadge, keys);
  }
  if (auto* t = DiceAndTurn::turn().get()) collectSprites(t->DiceFaces, keys);
  if (auto* t = DiceAndTurnSnake::turn().get()) {
    collectSprites(t->DiceFaces, keys);
    for (const eng::ObjRef& g : t->ghutisInstances) collectTree(g.get(), keys);
  }
  if (auto* m = MenuScreenHandle::menuScreen().get()) {
    collectTree(m->Alert.get(), keys);
    // The two single sprites are wrapped in a vector so that they go through the same empty-key
    // check as the lists.
    collectSprites(std::vector<eng::Sprite>{m->playerNormal, m->playerSelcted}, keys);
    collectSprites(m->colorsNomal, keys);
    collectSprites(m->colorsSelected, keys);
    collectSprites(m->Avatars, keys);
    collectSprites(m->AvatarsSelected, keys);
  }
  return keys;
}

// What a key draws, colours left out: the kinds and sizes of its shapes.
std::vector<std::string> shapeOf(const std::string& key) {
  // A fresh painter and book for each key keep another key's calls out of the result.
  RecordingPainter painter;
  frontend::ArtBook book;
  book.draw(key, frontend::Pen(painter, {0, 0}), frontend::ArtContext{60, 60, {255, 255, 255, 255}, 0});
  std::vector<std::string> shape;
  // The width goes in as whole tenths, so a circle 12.34 wide becomes "circle123". Height and
  // position are not part of the result.
  for (const auto& c : painter.calls) shape.push_back(c.kind + std::to_string(static_cast<int>(c.w * 10)));
  return shape;
}

// A teammate adding a picture to a scene must find it painted: nothing may fall back to a plain shape.
TEST(Art, PaintsEveryKeyTheScenesUse) {
  std::set<std::string> all;
  for (const char* scene : {"Splash", "Menu", "GamePlay", "GamePlaySnake"}) {
    std::set<std::string> keys = artKeysOf(scene);
    // A scene that yielded no keys would let the painting loop below pass without testing that
    // scene.
    EXPECT_FALSE(keys.empty()) << scene;
    all.insert(keys.begin(), keys.end());
  }
  // These samples guard the gathering itself: if a branch of artKeysOf stopped finding its
  // pictures, the loop below would simply check fewer keys.
  for (const char* expected :
       {"board/ludo", "dice/6", "ghuti/Green", "avatar/6", "rank/3", "splash/background"})
    EXPECT_TRUE(all.count(expected)) << expected;
  for (const std::string& key : all) {
    RecordingPainter painter;
    frontend::ArtBook book;
    EXPECT_TRUE(
        book.draw(key, frontend::Pen(painter, {0, 0}), frontend::ArtContext{60, 60, {255, 255, 255, 255}, 0}))
        << key;
    // A key can be accepted and still paint nothing, so the calls are checked as well as the
    // result.
    EXPECT_FALSE(painter.calls.empty()) << key;
  }
}

// One book and one log serve all three draws, so the shape must appear each time while the log
// entry and the unknown key stay single.
TEST(Art, DrawsAnUnknownKeyAsAShapeInItsTintAndLogsItOnce) {
  RecordingPainter painter;
  frontend::ArtBook book;
  eng::DebugLog log;
  book.setLog(&log);
  const eng::Color tint{10, 200, 30, 255};
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(
        book.draw("nothing/known", frontend::Pen(painter, {5, 6}), frontend::ArtContext{40, 20, tint, 0}));
  ASSERT_EQ(painter.calls.size(), 3u);
  EXPECT_EQ(painter.calls[0].color, tint);
  EXPECT_FLOAT_EQ(painter.calls[0].centre.x, 5);
  EXPECT_EQ(log.count("nothing/known"), 1u);
  EXPECT_EQ(book.unknownKeys().size(), 1u);
}

// Colour-blind players tell the ghutis apart by their marks, and everyone tells the avatars apart.
TEST(Art, GivesEachColourAndEachAvatarAShapeOfItsOwn) {
  // Equal outlines collapse into one set entry, so full sizes of 4 and 6 mean that no two are
  // alike.
  std::set<std::vector<std::string>> ghutis, avatars;
  for (const char* colour : {"Red", "Blue", "Yellow", "Green"})
    ghutis.insert(shapeOf(std::string("ghuti/") + colour));
  for (int n = 1; n <= 6; ++n) avatars.insert(shapeOf("avatar/" + std::to_string(n)));
  EXPECT_EQ(ghutis.size(), 4u);
  EXPECT_EQ(avatars.size(), 6u);
}

TEST(Art, ShowsAsManyPipsAsTheDiceValue) {
  for (int value = 1; value <= 6; ++value) {
    RecordingPainter painter;
    frontend::ArtBook book;
    book.draw("dice/" + std::to_string(value), frontend::Pen(painter, {0, 0}),
              frontend::ArtContext{60, 60, {}, 0});
    int pips = 0;
    // A pip is taken to be an opaque circle with red below 80; the comparison adds 1 for each such
    // call and 0 for the others.
    for (const auto& c : painter.calls) pips += c.kind == "circle" && c.color.r < 80 && c.color.a == 255;
    EXPECT_EQ(pips, value);
  }
}

}  // namespace
