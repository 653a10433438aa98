#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace app {

// Rendered texts kept as white textures (tinted when drawn), per text, pixel size and weight, with the
// fonts opened at each pixel size; entries unused for a while are dropped.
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

 private:
  TTF_Font* font(int pixelSize, bool bold);

  SDL_Renderer* renderer_;
  std::string regular_;
  std::string bold_;
  uint64_t frame_ = 0;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace app
