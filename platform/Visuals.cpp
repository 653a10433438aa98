#include "platform/Visuals.h"

namespace eng {

namespace {
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Stands in for a broken UTF-8 sequence.
const std::string kReplacement = "\xEF\xBF\xBD";

// One character read from UTF-8 text: its bytes in the text and its code point, or, for a broken
// sequence, the bytes of its longest start that could still have become a character and no code point.
struct Utf8Char {
  size_t bytes = 1;
  char32_t codePoint = 0;
  bool valid = false;
};

Utf8Char readChar(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, lead, true};
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return {};
  }
  char32_t codePoint = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (at + k >= text.size()) return {k};
    const unsigned char c = static_cast<unsigned char>(text[at + k]);
    if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return {k};
    codePoint = (codePoint << 6) | (c & 0x3F);
  }
  return {length, codePoint, true};
}

// Characters that would break a line or steer the terminal: C0 and C1 controls, DEL, and the
// Unicode line and paragraph separators.
bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
}  // namespace

size_t InputField::length() const {
  size_t n = 0;
  for (unsigned char c : text) n += isContinuation(c) ? 0 : 1;
  return n;
}

bool InputField::insert(const std::string& typed) {
  bool changed = false;
  size_t count = length();
  for (size_t i = 0; i < typed.size() && count < maxLength;) {
    Utf8Char c = readChar(typed, i);
    // A whole character matches refusedChars only at a character boundary, UTF-8 being
    // self-synchronising.
    const std::string ch = c.valid ? typed.substr(i, c.bytes) : kReplacement;
    i += c.bytes;
    if (c.valid && (isControl(c.codePoint) || refusedChars.find(ch) != std::string::npos)) continue;
    text += ch;
    ++count;
    changed = true;
  }
  return changed;
}

bool InputField::backspace() {
  if (text.empty()) return false;
  size_t end = text.size() - 1;
  while (end > 0 && isContinuation(static_cast<unsigned char>(text[end]))) --end;
  text.erase(end);
  return true;
}

Vec3 LayoutArea::slot(size_t i) const {
  switch (axis) {
    case Axis::Vertical:
      return origin + Vec3{0, -spacing * static_cast<float>(i), 0};
    case Axis::Horizontal:
      return origin + Vec3{spacing * static_cast<float>(i), 0, 0};
    case Axis::Grid: {
      int cols = columns > 0 ? columns : 1;
      float col = static_cast<float>(static_cast<int>(i) % cols);
      float row = static_cast<float>(static_cast<int>(i) / cols);
      return origin + Vec3{columnSpacing * col, -spacing * row, 0};
    }
  }
  return origin;
}

}  // namespace eng
