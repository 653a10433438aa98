#pragma once

#include <fontconfig/fontconfig.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace app {

// Finds, through fontconfig, an installed font that has a glyph the game's own font lacks (names in
// Devanagari, Bengali, Chinese, Japanese, ...). The font list is read on the first question only, and
// every answer is kept, so a name is looked up once.
class FontFallback {
 public:
  // A font file and the face inside it.
  struct Face {
    std::string file;
    int index = 0;
  };

  FontFallback() = default;
  FontFallback(const FontFallback&) = delete;
  FontFallback& operator=(const FontFallback&) = delete;
  ~FontFallback();

  // A scalable font that has a glyph for ch, or none when no installed font has one.
  std::optional<Face> faceFor(char32_t ch);

 private:
  // A face found before, with the characters it covers.
  struct Known {
    Face face;
    FcCharSet* covers;
  };

  std::optional<Face> search(char32_t ch);

  FcConfig* config_ = nullptr;
  std::vector<Known> known_;
  bool loaded_ = false;
  std::unordered_map<char32_t, std::optional<Face>> answers_;
};

}  // namespace app
