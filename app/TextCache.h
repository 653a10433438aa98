#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/FontFallback.h"
#include "app/TextRuns.h"

namespace app {

// Rendered texts kept as white textures (tinted when drawn), and their measured widths, per text,
// pixel size and weight, with the fonts opened at each pixel size; entries unused for a while are
// dropped, so a text is shaped once however many frames show it. Characters the game's own font
// lacks are drawn with a fallback font found through fontconfig; each run of one writing system is
// shaped by the text library (HarfBuzz) with its script and direction where the library has shaping.
class TextCache {
 public:
  // One rendered text.
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t lastUse = 0;
  };

  // A cache drawing with renderer from the two font files.
  TextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;
  ~TextCache();

  // The texture of text at pixelSize, or null when it cannot be rendered.
  const Entry* get(const std::string& text, int pixelSize, bool bold);
  // Width in pixels that text takes at pixelSize.
  int measure(const std::string& text, int pixelSize, bool bold);
  // Marks the start of a frame and drops entries unused for many frames.
  void nextFrame();
  // True when the text library shapes text (joins Arabic, forms Indic conjuncts).
  bool shapes();
  // True when every character of text has a glyph in the font it is drawn with.
  bool covers(const std::string& text, int pixelSize);

 private:
  // A measured width.
  struct Width {
    int pixels = 0;
    uint64_t lastUse = 0;
  };

  // The font of face number face (0: the game's own) at pixelSize, or null.
  TTF_Font* font(int face, int pixelSize, bool bold);
  // The runs of text with the face each takes at pixelSize.
  std::vector<TextRuns::Run> runsOf(const std::string& text, int pixelSize, bool bold);
  // The font for run, set to the run's script and direction.
  TTF_Font* prepared(const TextRuns::Run& run, int pixelSize, bool bold);
  SDL_Surface* render(const std::string& text, int pixelSize, bool bold);

  SDL_Renderer* renderer_;
  std::string regular_;
  std::string bold_;
  uint64_t frame_ = 0;
  std::vector<FontFallback::Face> fallbacks_;
  FontFallback fallback_;
  std::map<std::tuple<int, int, bool>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, Width> widths_;
};

}  // namespace app
