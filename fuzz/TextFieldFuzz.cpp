// Fuzzes a text field with typing and backspaces: whatever is typed, the field holds well-formed
// UTF-8 within its limit, free of its refused characters and of control characters, and clean text
// that fits goes in unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/Visuals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the limit; the rest is typed in pieces ended by a 0xFF byte, and each 0xFE
  // byte is a backspace.
  eng::InputField field{"", "", static_cast<size_t>(data[0] % 41), ";`"};
  const std::string input = FuzzCheck::Text(data + 1, size - 1);
  std::string piece;
  auto typePiece = [&] {
    const std::string before = field.text;
    const bool changed = field.insert(piece);
    FuzzCheck::That(changed == (field.text != before), "insert says whether the field changed");
    FuzzCheck::That(field.text.compare(0, before.size(), before) == 0, "insert only appends");
    FuzzCheck::That(FuzzCheck::FitsField(field.text, field.maxLength, field.refusedChars),
                    "the field holds well-formed text within its limit and without refused characters");
    FuzzCheck::That(field.length() <= field.maxLength, "length() counts within the limit");
    if (before.empty() && FuzzCheck::FitsField(piece, field.maxLength, field.refusedChars))
      FuzzCheck::That(field.text == piece, "clean text that fits goes in unchanged");
    piece.clear();
  };
  for (char c : input) {
    if (c == '\xFF') {
      typePiece();
    } else if (c == '\xFE') {
      typePiece();
      const size_t before = field.length();
      const bool changed = field.backspace();
      FuzzCheck::That(changed == (before > 0), "backspace changes a field that holds text");
      FuzzCheck::That(field.length() == (before > 0 ? before - 1 : 0), "backspace takes one character");
      FuzzCheck::That(FuzzCheck::FitsField(field.text, field.maxLength, field.refusedChars),
                      "backspace leaves well-formed text");
    } else {
      piece += c;
    }
  }
  typePiece();
  return 0;
}
