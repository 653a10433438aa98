/*
 * Answers requests for text widths and textures from maps, doing the costly work only on a miss.
 * get first measures the text, then render splits it into runs, draws each with its own font and
 * joins the pieces into one surface, which becomes a texture. measure and render share runsOf and
 * prepared, so both see the same fonts and directions. Each request stamps its entry with frame_,
 * and nextFrame, called once per frame, advances that count and drops what has gone stale.
 */
#include "app/TextCache.h"

#include <algorithm>

namespace app {

namespace {
constexpr uint64_t kKeepFrames = 600;
// Wider texts than this are not rendered (no texture is that wide); they are shrunk to fit anyway.
constexpr int kWidestTexture = 8192;

// The size and the weight letter come before the text, so no text can imitate another key's
// prefix: size 12, bold, "3" gives "12b|3".
std::string keyOf(const std::string& text, int pixelSize, bool bold) {
  return std::to_string(pixelSize) + (bold ? "b|" : "r|") + text;
}

template <class Map>
void dropUnused(Map& map, uint64_t frame, void (*release)(typename Map::mapped_type&)) {
  for (auto it = map.begin(); it != map.end();) {
    // An entry last used in frame 100 survives frame 700 and goes in frame 701, when the
    // difference is 601.
    if (frame - it->second.lastUse > kKeepFrames) {
      release(it->second);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont)
    : renderer_(renderer), regular_(std::move(regularFont)), bold_(std::move(boldFont)) {}

// Needs the renderer and the font library still running, as it hands textures and fonts back to
// them.
TextCache::~TextCache() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
}

// Fonts are opened on first use and stay open until the destructor. A failed opening is stored as
// null too, so the file is not tried again.
TTF_Font* TextCache::font(int face, int pixelSize, bool bold) {
  auto key = std::make_tuple(face, pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (face == 0) {
    f = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
  } else {
    // Face 0 is the game's own font, so face 3 is fallbacks_[2].
    const FontFallback::Face& other = fallbacks_[static_cast<size_t>(face - 1)];
    f = TTF_OpenFontIndex(other.file.c_str(), pixelSize, other.index);
    // A fallback face has one weight: bold text is emboldened, so a name keeps the weight of its line.
    if (f && bold && !(TTF_GetFontStyle(f) & TTF_STYLE_BOLD)) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  }
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

// The probe is the call itself, which fails where the library was built without shaping. The
// script it leaves on the font does not matter, since prepared sets it again before measuring or
// drawing.
bool TextCache::shapes() {
  TTF_Font* f = font(0, 16, false);
  return f && TTF_SetFontScriptName(f, "Latn") == 0;
}

bool TextCache::covers(const std::string& text, int pixelSize) {
  for (const TextRuns::Run& run : runsOf(text, pixelSize, false)) {
    TTF_Font* f = font(run.face, pixelSize, false);
    if (!f) return false;
    // Each character is checked in its run's font, which for a shared character such as a space
    // may not be the one it would get alone.
    for (char32_t c : TextRuns::decode(run.text))
      if (!TTF_GlyphIsProvided32(f, c)) return false;
  }
  return true;
}

std::vector<TextRuns::Run> TextCache::runsOf(const std::string& text, int pixelSize, bool bold) {
  // ASCII skips the decoding and the glyph lookups and goes to the game's own font as one run.
  if (TextRuns::plainAscii(text)) return {TextRuns::Run{text, 0, "Latn", false}};
  TTF_Font* own = font(0, pixelSize, bold);
  return TextRuns::split(text, [&](char32_t c) {
    if (!own || TTF_GlyphIsProvided32(own, c)) return 0;
    std::optional<FontFallback::Face> face = fallback_.faceFor(c);
    // With no fallback either, the character stays with the game's own font.
    if (!face) return 0;
    auto known = std::find_if(fallbacks_.begin(), fallbacks_.end(), [&](const FontFallback::Face& f) {
      return f.file == face->file && f.index == face->index;
    });
    // Faces are only ever appended: their positions are the face numbers in the keys of fonts_, so
    // removing or reordering them would pair numbers with the wrong fonts.
    if (known == fallbacks_.end()) known = fallbacks_.insert(fallbacks_.end(), *face);
    return static_cast<int>(known - fallbacks_.begin()) + 1;
  });
}

// Script and direction stick to the font, which other runs share, so they have to be set before
// each use. A fallback that cannot be opened gives way to the game's own font.
TTF_Font* TextCache::prepared(const TextRuns::Run& run, int pixelSize, bool bold) {
  TTF_Font* f = font(run.face, pixelSize, bold);
  if (!f) f = font(0, pixelSize, bold);
  if (!f) return nullptr;
  // Without shaping in the text library these calls fail and the text is drawn glyph by glyph.
  TTF_SetFontScriptName(f, run.script.c_str());
  TTF_SetFontDirection(f, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  return f;
}

int TextCache::measure(const std::string& text, int pixelSize, bool bold) {
  if (text.empty() || pixelSize < 1) return 0;
  std::string key = keyOf(text, pixelSize, bold);
  auto it = widths_.find(key);
  if (it != widths_.end()) {
    it->second.lastUse = frame_;
    return it->second.pixels;
  }
  int total = 0;
  for (const TextRuns::Run& run : runsOf(text, pixelSize, bold)) {
    int w = 0, h = 0;
    TTF_Font* f = prepared(run, pixelSize, bold);
    if (f && TTF_SizeUTF8(f, run.text.c_str(), &w, &h) == 0) total += w;
  }
  widths_[key] = Width{total, frame_};
  return total;
}

// Returns one surface that the caller must free, or null when no run could be drawn.
SDL_Surface* TextCache::render(const std::string& text, int pixelSize, bool bold) {
  const std::vector<TextRuns::Run> runs = runsOf(text, pixelSize, bold);
  struct Piece {
    SDL_Surface* surface;
    int ascent;
  };
  std::vector<Piece> pieces;
  int width = 0, above = 0, below = 0;
  for (const TextRuns::Run& run : runs) {
    TTF_Font* f = prepared(run, pixelSize, bold);
    SDL_Surface* s = f ? TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!s) continue;
    const int ascent = TTF_FontAscent(f);
    pieces.push_back({s, ascent});
    width += s->w;
    above = std::max(above, ascent);
    below = std::max(below, s->h - ascent);
  }
  // Runs come in reading order but are laid out from the left, so a right-to-left line puts its
  // last run first.
  if (TextRuns::rightToLeft(runs)) std::reverse(pieces.begin(), pieces.end());
  SDL_Surface* line = nullptr;
  if (pieces.size() == 1) {
    // A single piece is handed on without a copy.
    line = pieces.front().surface;
  } else if (!pieces.empty()) {
    line = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(above + below, 1), 32,
                                          SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (const Piece& p : pieces) {
      if (line) {
        // Copies colour and alpha unchanged; blending onto the empty line would darken the soft
        // glyph edges.
        SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_NONE);
        SDL_Rect at{x, above - p.ascent, p.surface->w, p.surface->h};
        SDL_BlitSurface(p.surface, nullptr, line, &at);
      }
      x += p.surface->w;
      // Freed even if the line could not be created.
      SDL_FreeSurface(p.surface);
    }
  }
  return line;
}

// The pointer stays valid until nextFrame drops the entry; adding other texts does not move it.
const TextCache::Entry* TextCache::get(const std::string& text, int pixelSize, bool bold) {
  if (text.empty() || pixelSize < 2) return nullptr;
  std::string key = keyOf(text, pixelSize, bold);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    Entry entry{nullptr, 0, 0, frame_};
    SDL_Surface* surface =
        measure(text, pixelSize, bold) <= kWidestTexture ? render(text, pixelSize, bold) : nullptr;
    if (surface) {
      entry = Entry{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h, frame_};
      SDL_FreeSurface(surface);
      if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    // A text that cannot be drawn is remembered too, so it is not tried again every frame.
    it = entries_.emplace(std::move(key), entry).first;
  }
  // Failed entries are stamped as well, so a text that is asked for every frame is not retried.
  it->second.lastUse = frame_;
  return it->second.texture ? &it->second : nullptr;
}

void TextCache::nextFrame() {
  ++frame_;
  dropUnused(entries_, frame_, [](Entry& e) {
    if (e.texture) SDL_DestroyTexture(e.texture);
  });
  dropUnused(widths_, frame_, [](Width&) {});
}

}  // namespace app
