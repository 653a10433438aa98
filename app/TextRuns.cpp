/*
 * Cuts UTF-8 text into runs that can each be drawn with one font, script and direction. split
 * decodes the text, asks faceOf for each character's font and scriptOf for its script, and either
 * extends the last run or starts another, encoding the character back with append. rightToLeft
 * then reads the finished runs to give the direction of the whole line.
 */
#include "app/TextRuns.h"

#include <algorithm>
#include <array>

namespace app {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

struct Block {
  char32_t first, last;
  const char* script;
};

// The blocks of the writing systems a player's name is likely to use; other characters are shared
// (punctuation, symbols, spaces) or of an unnamed system ("Zzzz").
constexpr std::array<Block, 22> kBlocks{{
    {0x0041, 0x005A, "Latn"}, {0x0061, 0x007A, "Latn"}, {0x00C0, 0x024F, "Latn"}, {0x0370, 0x03FF, "Grek"},
    {0x0400, 0x052F, "Cyrl"}, {0x0590, 0x05FF, "Hebr"}, {0x0600, 0x06FF, "Arab"}, {0x0750, 0x077F, "Arab"},
    {0x08A0, 0x08FF, "Arab"}, {0x0900, 0x097F, "Deva"}, {0x0980, 0x09FF, "Beng"}, {0x0A00, 0x0A7F, "Guru"},
    {0x0B80, 0x0BFF, "Taml"}, {0x0E00, 0x0E7F, "Thai"}, {0x1100, 0x11FF, "Hang"}, {0x3040, 0x309F, "Hira"},
    {0x30A0, 0x30FF, "Kana"}, {0x3400, 0x4DBF, "Hani"}, {0x4E00, 0x9FFF, "Hani"}, {0xAC00, 0xD7AF, "Hang"},
    {0xFB50, 0xFDFF, "Arab"}, {0xFE70, 0xFEFF, "Arab"},
}};

// Every script not named here counts as left to right, so a right-to-left one added to kBlocks
// needs adding here too.
bool isRightToLeft(const std::string& script) {
  return script == "Arab" || script == "Hebr";
}

// Expects a valid code point, as decode delivers. U+00E9 becomes C3 A9: the top bits go in the
// lead byte, then six bits in each following byte.
void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}
}  // namespace

std::u32string TextRuns::decode(const std::string& utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a character.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + static_cast<size_t>(std::max(extra, 0)) < n;
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      ok = (next & 0xC0) == 0x80;
      // Each following byte adds six bits: E2 82 AC goes 2, 0x82, 0x20AC.
      c = (c << 6) | (next & 0x3F);
    }
    // The smallest value that needs each length. Longer spellings of smaller values are refused,
    // as are surrogates and values past 0x10FFFF.
    constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kLeast[std::max(extra, 0)] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    out += ok ? c : kReplacement;
    // After a bad sequence only one byte is skipped, so a valid character right behind it is still
    // found. C0 80 gives two replacement characters.
    i += ok ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

bool TextRuns::plainAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string TextRuns::scriptOf(char32_t ch) {
  // The blocks are searched first because many of them lie below 0x2E80, where whatever is left
  // counts as shared.
  for (const Block& b : kBlocks)
    if (ch >= b.first && ch <= b.last) return b.script;
  const bool shared =
      ch < 0x2E80 || (ch >= 0x3000 && ch < 0x3040) || (ch >= 0xFF00 && ch < 0xFFF0) || ch == kReplacement;
  return shared ? "" : "Zzzz";
}

std::vector<TextRuns::Run> TextRuns::split(const std::string& text,
                                           const std::function<int(char32_t)>& faceOf) {
  std::vector<Run> runs;
  for (char32_t c : decode(text)) {
    const int face = faceOf(c);
    const std::string script = scriptOf(c);
    Run* last = runs.empty() ? nullptr : &runs.back();
    // A shared character (a space, a digit) stays in the run it stands in, whatever its own font.
    const bool joins =
        last && (script.empty() || ((last->script.empty() || script == last->script) && face == last->face));
    if (joins) {
      if (last->script.empty() && !script.empty()) {
        last->script = script;
        last->rightToLeft = isRightToLeft(script);
      }
    } else {
      runs.push_back(Run{"", face, script, isRightToLeft(script)});
    }
    // Uses runs.back() because push_back may have moved the runs and left last dangling.
    append(runs.back().text, c);
  }
  for (Run& r : runs)
    if (r.script.empty()) r.script = "Zyyy";
  return runs;
}

// The first run with a script of its own decides for the line; with none, or no runs, it is left
// to right.
bool TextRuns::rightToLeft(const std::vector<Run>& runs) {
  for (const Run& r : runs)
    if (r.script != "Zyyy") return r.rightToLeft;
  return false;
}

}  // namespace app
