#pragma once

#include <functional>
#include <string>
#include <vector>

namespace frontend {

// Breaks a text onto several lines at its spaces so that it fits a box, shrinking the letters only
// as far as needed: a chat bubble shows a sentence on up to three lines rather than as one line too
// small to read.
class TextWrap {
 public:
  // The width of a text at a letter size, in the units of the box.
  using Measure = std::function<float(const std::string& text, float size)>;
  // The lines and the letter size they fit at.
  struct Fitted {
    std::vector<std::string> lines;
    float size = 0;
  };

  // Fits text into a box of width x height on at most maxLines lines of lineHeight x size each,
  // from size down to minSize; below that the last line takes the rest (and the painter narrows it).
  static Fitted Fit(const std::string& text, float width, float height, float size, int maxLines,
                    const Measure& measure);

  // The height of a line as a multiple of the letter size.
  static constexpr float kLineHeight = 1.2f;
  // The smallest letter size the wrap shrinks to.
  static constexpr float kMinSize = 12;

 private:
  // The lines text is broken into at size, each as long as still fits width (a word too long for a
  // line gets a line of its own).
  static std::vector<std::string> Break(const std::vector<std::string>& words, float width, float size,
                                        const Measure& measure);
};

}  // namespace frontend
