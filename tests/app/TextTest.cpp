/*
 * Checks text handling from bytes to pixels: TextRuns decodes UTF-8 and cuts a line into runs by
 * font face and script, and TextCache measures and renders whole strings with installed fonts. The
 * TextRuns tests pass in their own face choice and need no fonts, while the fixture gives each
 * cache test a fresh software renderer and cache.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/FontLocator.h"
#include "app/TextCache.h"
#include "app/TextRuns.h"

namespace {

using app::TextRuns;

TEST(TextRuns, ReadsBrokenUtf8AsReplacementCharactersAndNeverAsHiddenBytes) {
  // Each undecodable byte gives one U+FFFD of its own, so the two bytes left of a cut three-byte
  // character read as two replacements, not one.
  const struct {
    std::string bytes;
    std::u32string read;
  } cases[] = {
      {"Zoe", U"Zoe"},
      {"\xE0\xA4\xB0\xE0\xA4\xBE", U"\u0930\u093E"},  // Devanagari ra + aa sign
      {"a\xFF"
       "b",
       U"a\uFFFD"
       "b"},                                              // a byte that starts nothing
      {"\xC0\xBB", U"\uFFFD\uFFFD"},                      // ";" written too long
      {"\xE0\xA4", U"\uFFFD\uFFFD"},                      // cut short at the end
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(TextRuns::decode(c.bytes), c.read) << c.bytes;
}

TEST(TextRuns, CutsALineWhereTheFontOrTheWritingSystemChangesAndFindsItsDirection) {
  // Stands in for a font lookup: the Devanagari block, U+0900 to U+097F, gets face 1 and
  // everything else face 0.
  auto faceOf = [](char32_t c) { return c >= 0x0900 && c < 0x0980 ? 1 : 0; };
  auto runs = TextRuns::split("Ram \xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE 2", faceOf);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Ram ");
  EXPECT_EQ(runs[0].script, "Latn");
  // faceOf gives the last space and the digit face 0, yet they open no third run: characters that
  // belong to no single script stay with the letters before them.
  EXPECT_EQ(runs[1].text, "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE 2") << "shared characters stay in their run";
  EXPECT_EQ(runs[1].face, 1);
  EXPECT_EQ(runs[1].script, "Deva");
  EXPECT_FALSE(TextRuns::rightToLeft(runs));

  // Here the shared characters come first, and the digit and space join the Arabic letters after
  // them, giving one run.
  auto arabic = TextRuns::split("1 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", [](char32_t) { return 0; });
  ASSERT_EQ(arabic.size(), 1u);
  EXPECT_EQ(arabic[0].script, "Arab");
  EXPECT_TRUE(arabic[0].rightToLeft);
  EXPECT_TRUE(TextRuns::rightToLeft(arabic));
  // With no letter to take a script from, the run keeps Zyyy, the ISO 15924 code for common
  // characters.
  EXPECT_EQ(TextRuns::split("...", [](char32_t) { return 0; })[0].script, "Zyyy");
}

// The text cache on SDL's software renderer, which needs no display.
class TextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto faces = app::FontLocator::find();
    // A fatal failure here skips the test body, but TearDown still runs, with the pointers below
    // still null.
    ASSERT_TRUE(faces) << app::FontLocator::missingMessage();
    ASSERT_EQ(TTF_Init(), 0);
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    texts = std::make_unique<app::TextCache>(renderer, faces->regular, faces->bold);
  }
  void TearDown() override {
    // The cache was built on the renderer, so it goes first; the renderer goes before the surface
    // it draws into, and the font library is shut down last.
    texts.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    TTF_Quit();
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<app::TextCache> texts;
};

TEST_F(TextCacheTest, NamesInOtherScriptsFindAFontForEveryCharacterAndAreShaped) {
  const std::string names[] = {
      "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE",              // Devanagari
      "\xE0\xA6\xB8\xE0\xA7\x80\xE0\xA6\xAE\xE0\xA6\xBE",  // Bengali
      "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",                  // Arabic
      "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",              // Chinese
      "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89",              // Japanese kana
      "Zo\xC3\xAB \xD0\x90\xD0\xBD\xD1\x8F",               // Latin and Cyrillic
  };
  for (const std::string& name : names) {
    EXPECT_TRUE(texts->covers(name, 28))
        << name << ": no installed font draws it (make deps installs fonts-lohit-deva, "
        << "fonts-lohit-beng-bengali and fonts-wqy-microhei)";
    const app::TextCache::Entry* e = texts->get(name, 28, false);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_GT(e->width, 0);
    EXPECT_EQ(texts->measure(name, 28, false), texts->measure(name, 28, false));
  }
  // The letter a is drawable, so this also shows that one character without a font is enough to
  // make covers say no.
  EXPECT_FALSE(texts->covers("a\xF3\xA0\x82\x80", 28)) << "an unassigned character no font draws";

  ASSERT_TRUE(texts->shapes()) << "the text library was built without shaping";
  // Joined Arabic letters take less room than the same letters standing alone.
  const std::string letters[] = {"\xD8\xB3", "\xD9\x84", "\xD8\xA7", "\xD9\x85"};
  int alone = 0;
  // Measuring each letter as a string of its own gives its unjoined form, so the sum is the width
  // without shaping.
  for (const std::string& l : letters) alone += texts->measure(l, 28, false);
  EXPECT_LT(texts->measure("\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", 28, false), alone);
}

// How long a frame with a huge cached text takes is in bench/bench_text.
TEST_F(TextCacheTest, AHugeTextKeepsItsWidthAndIsNeverRendered) {
  // 1 << 20 is 1048576 letters, which have a width to measure but no texture to hold them.
  const std::string huge(1 << 20, 'W');
  const int wide = texts->measure(huge, 20, false);
  EXPECT_GT(wide, 8192);
  EXPECT_EQ(texts->measure(huge, 20, false), wide);
  EXPECT_EQ(texts->get(huge, 20, false), nullptr) << "too wide for any texture";
  // Asking again must give the same refusal, and ending the frame afterwards must cope with a text
  // that has no picture.
  EXPECT_EQ(texts->get(huge, 20, false), nullptr);
  texts->nextFrame();
}

}  // namespace
