#include "app/TextCache.h"

namespace app {

namespace {
constexpr uint64_t kKeepFrames = 600;

std::string keyOf(const std::string& text, int pixelSize, bool bold) {
  return std::to_string(pixelSize) + (bold ? "b|" : "r|") + text;
}
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont)
    : renderer_(renderer), regular_(std::move(regularFont)), bold_(std::move(boldFont)) {}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_) SDL_DestroyTexture(entry.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

const TextCache::Entry* TextCache::get(const std::string& text, int pixelSize, bool bold) {
  if (text.empty() || pixelSize < 2) return nullptr;
  std::string key = keyOf(text, pixelSize, bold);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUse = frame_;
    return &it->second;
  }
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  Entry entry{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h, frame_};
  SDL_FreeSurface(surface);
  if (!entry.texture) return nullptr;
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  return &(entries_[key] = entry);
}

int TextCache::measure(const std::string& text, int pixelSize, bool bold) {
  TTF_Font* f = font(pixelSize, bold);
  int w = 0, h = 0;
  if (!f || text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

void TextCache::nextFrame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUse > kKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace app
