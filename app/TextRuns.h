#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

// Cuts one line of text into runs that each take one font and one writing system, so that each run
// can be shaped on its own (Arabic joined and right to left, Devanagari and Bengali with their
// conjuncts) and drawn with a font that has its glyphs. Text that is not valid UTF-8 is read with
// U+FFFD in place of each broken sequence.
class TextRuns {
 public:
  // One run: its text in UTF-8, the font it takes (as numbered by the caller), its writing system as
  // an ISO 15924 code ("Latn", "Arab", "Deva", ...) and whether it runs right to left.
  struct Run {
    std::string text;
    int face = 0;
    std::string script;
    bool rightToLeft = false;
  };

  // The code points of utf8.
  static std::u32string decode(const std::string& utf8);
  // True when every byte of text is ASCII, which the game's own font covers whole.
  static bool plainAscii(const std::string& text);
  // The ISO 15924 code of ch's writing system, or empty for a character every system shares (digits,
  // spaces, punctuation), which joins the run it stands in.
  static std::string scriptOf(char32_t ch);
  // The runs of text, in reading order; faceOf names the font for a character.
  static std::vector<Run> split(const std::string& text, const std::function<int(char32_t)>& faceOf);
  // True when the line reads right to left (its first character of some writing system does), so its
  // runs are laid out from the right.
  static bool rightToLeft(const std::vector<Run>& runs);
};

}  // namespace app
