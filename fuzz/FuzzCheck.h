#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// What the fuzz targets hold the game's readers to, written apart from the game's own code so that
// a fault there cannot hide itself here. A broken promise prints what broke and aborts, which the
// fuzzer reports with the input that did it.
class FuzzCheck {
 public:
  // Aborts with what when holds is false.
  static void That(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }

  // The fuzzer's bytes as text.
  static std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
  }

  // Calls each(codePoint) for every character of text and returns true when text is well-formed
  // UTF-8 (shortest forms only, no surrogates, nothing past U+10FFFF); false at the first fault.
  template <typename Each>
  static bool EachCodePoint(const std::string& text, Each each) {
    // The well-formed byte sequences, as ranges of the first and second byte; later bytes are
    // always 80..BF.
    struct Form {
      unsigned char first0, first1, second0, second1;
      int length;
    };
    static constexpr Form forms[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    size_t i = 0;
    while (i < text.size()) {
      const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
      const Form* form = nullptr;
      for (const Form& f : forms)
        if (byte(0) >= f.first0 && byte(0) <= f.first1) form = &f;
      if (!form || i + form->length > text.size()) return false;
      uint32_t cp = form->length == 1 ? byte(0) : byte(0) & (0xFF >> (form->length + 1));
      for (int k = 1; k < form->length; ++k) {
        const unsigned char c = byte(k);
        const bool fits = k == 1 ? c >= form->second0 && c <= form->second1 : c >= 0x80 && c <= 0xBF;
        if (!fits) return false;
        cp = (cp << 6) | (c & 0x3F);
      }
      each(cp);
      i += form->length;
    }
    return true;
  }

  // True when text could sit in a text field of maxLength characters that refuses the
  // (one-byte) characters of refused: well-formed UTF-8, at most maxLength characters, no refused
  // character, no control character or line break.
  static bool FitsField(const std::string& text, size_t maxLength, const std::string& refused) {
    size_t characters = 0;
    bool clean = true;
    const bool wellFormed = EachCodePoint(text, [&](uint32_t cp) {
      ++characters;
      if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) clean = false;
      if (cp < 0x80 && refused.find(static_cast<char>(cp)) != std::string::npos) clean = false;
    });
    return wellFormed && clean && characters <= maxLength;
  }
};
