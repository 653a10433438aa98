#include "platform/Visuals.h"

namespace eng {

namespace {
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t InputField::length() const {
  size_t n = 0;
  for (unsigned char c : text) n += isContinuation(c) ? 0 : 1;
  return n;
}

bool InputField::insert(const std::string& typed) {
  bool changed = false;
  size_t i = 0;
  while (i < typed.size()) {
    size_t len = 1;
    while (i + len < typed.size() && isContinuation(static_cast<unsigned char>(typed[i + len]))) ++len;
    std::string ch = typed.substr(i, len);
    i += len;
    if (len == 1 && (refusedChars.find(ch[0]) != std::string::npos || ch[0] == '\n' || ch[0] == '\r')) continue;
    if (length() >= maxLength) break;
    text += ch;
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
