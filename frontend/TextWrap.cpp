/*
 * Lays text out greedily and retries with smaller letters until the lines fit the box. Fit splits
 * the text into words once, then has Break rebuild the lines at each size, since a smaller size
 * can move every break. All widths come from the caller's measure.
 */
#include "frontend/TextWrap.h"

#include <algorithm>
#include <sstream>

namespace frontend {

namespace {
std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}
}  // namespace

std::vector<std::string> TextWrap::Break(const std::vector<std::string>& words, float width, float size,
                                         const Measure& measure) {
  std::vector<std::string> lines;
  for (const std::string& word : words) {
    if (!lines.empty()) {
      std::string longer = lines.back() + " " + word;
      if (measure(longer, size) <= width) {
        lines.back() = std::move(longer);
        continue;
      }
    }
    lines.push_back(word);
  }
  return lines;
}

TextWrap::Fitted TextWrap::Fit(const std::string& text, float width, float height, float size, int maxLines,
                               const Measure& measure) {
  const std::vector<std::string> words = wordsOf(text);
  // The text is returned unchanged here, inner spaces included, and the height is not checked.
  if (words.empty() || maxLines <= 1 || measure(text, size) <= width) return {{text}, size};
  for (float s = size; s >= kMinSize; s *= 0.92f) {
    std::vector<std::string> lines = Break(words, width, s, measure);
    const bool wide = std::any_of(lines.begin(), lines.end(),
                                  [&](const std::string& line) { return measure(line, s) > width; });
    // A height of 50 at size 20 holds 50 / 24, so 2 lines; a box too low for one still counts as
    // one.
    const int fits = std::max(1, static_cast<int>(height / (s * kLineHeight)));
    if (!wide && static_cast<int>(lines.size()) <= std::min(maxLines, fits)) return {lines, s};
  }
  // Too long for the box even at the smallest size: the last line takes the rest.
  const float s = std::min(size, kMinSize);
  const int fits = std::clamp(static_cast<int>(height / (s * kLineHeight)), 1, maxLines);
  std::vector<std::string> lines = Break(words, width, s, measure);
  // Folds from the end: with room for two, a, b, c, d becomes a and "b c d", which may be wider
  // than the box.
  while (static_cast<int>(lines.size()) > fits) {
    std::string last = lines.back();
    lines.pop_back();
    lines.back() += " " + last;
  }
  return {lines, s};
}

}  // namespace frontend
