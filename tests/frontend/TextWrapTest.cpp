/*
 * Fits texts into boxes with a made-up letter width, so every expected break can be worked out by
 * hand and no font is needed. The first test runs a table of texts through the same checks, the
 * second forces the smallest size, and the third allows a single line.
 */
#include <gtest/gtest.h>

#include "frontend/TextWrap.h"

namespace {

using frontend::TextWrap;
using Lines = std::vector<std::string>;

// Every character half as wide as the letter size.
float HalfWide(const std::string& text, float size) {
  // At size 20 a character is 10 wide, so "aaaa bbbb" takes 90 of a box 100 wide and a third word
  // would make it 140.
  return static_cast<float>(text.size()) * size * 0.5f;
}

TEST(TextWrap, BreaksAtSpacesShrinkingOnlyWhenTheLinesRunOutAndNeverPastTheBox) {
  struct Case {
    std::string text;
    float width, height;
    // Empty means that the exact breaks are not checked, only the general rules.
    Lines lines;
    bool shrunk;
  };
  const std::vector<Case> cases{
      {"Hi", 100, 60, {"Hi"}, false},                             // fits on one line as it is
      {"aaaa bbbb cccc", 100, 90, {"aaaa bbbb", "cccc"}, false},  // two lines at full size
      {"aaaa bbbb cccc dddd eeee ffff gggg", 100, 90, {}, true},  // more than three: smaller
      {"", 100, 60, {""}, false},                                 // nothing to break
      {"abcdefghijklmnopqrstuvwxyz", 100, 90, {"abcdefghijklmnopqrstuvwxyz"}, true},  // one long word
  };
  for (const Case& c : cases) {
    TextWrap::Fitted f = TextWrap::Fit(c.text, c.width, c.height, 20, 3, HalfWide);
    if (!c.lines.empty()) EXPECT_EQ(f.lines, c.lines) << c.text;
    EXPECT_EQ(f.size < 20, c.shrunk) << c.text;
    EXPECT_LE(f.lines.size(), 3u) << c.text;
    // The small allowance absorbs float rounding when the lines fill the box exactly.
    EXPECT_LE(static_cast<float>(f.lines.size()) * f.size * TextWrap::kLineHeight, c.height + 1e-3) << c.text;
    std::string joined;
    for (const std::string& line : f.lines) {
      // Width is not promised at the smallest size, nor for a single word, which has no space to
      // break at.
      if (f.size > TextWrap::kMinSize && line.find(' ') != std::string::npos)
        EXPECT_LE(HalfWide(line, f.size), c.width) << c.text << ": " << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    if (c.text.find("  ") == std::string::npos) EXPECT_EQ(joined, c.text) << "no word lost";
  }
}

TEST(TextWrap, ATextTooLongEvenAtTheSmallestSizeKeepsEveryWordOnTheLinesAllowed) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  // Drops the trailing space, which joining the lines again would not bring back.
  text.pop_back();
  TextWrap::Fitted f = TextWrap::Fit(text, 100, 90, 20, 3, HalfWide);
  EXPECT_EQ(f.size, TextWrap::kMinSize);
  EXPECT_EQ(f.lines.size(), 3u);
  std::string joined = f.lines[0] + " " + f.lines[1] + " " + f.lines[2];
  EXPECT_EQ(joined, text);
}

TEST(TextWrap, OneLineTextsAreLeftAlone) {
  // At 190 wide the text overflows the box, yet with one line allowed it is neither broken nor
  // shrunk.
  TextWrap::Fitted f = TextWrap::Fit("aaaa bbbb cccc dddd", 100, 90, 20, 1, HalfWide);
  EXPECT_EQ(f.lines, Lines{"aaaa bbbb cccc dddd"});
  EXPECT_EQ(f.size, 20);
}

}  // namespace
