/*
 * A character is looked up first among the kept answers, then among faces already found, and only
 * then through a full fontconfig sort. A miss is kept too, so an uncovered character is searched
 * for once. Each face found joins known_, so later characters it covers skip the sort and share
 * its font.
 */
#include "app/FontFallback.h"

namespace app {

namespace {
bool openableByTheTextLibrary(const std::string& file) {
  auto endsWith = [&](const char* tail) {
    const std::string t(tail);
    // The size test comes first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    return file.size() >= t.size() && file.compare(file.size() - t.size(), t.size(), t) == 0;
  };
  return endsWith(".ttf") || endsWith(".otf") || endsWith(".ttc") || endsWith(".TTF") || endsWith(".OTF");
}
}  // namespace

FontFallback::~FontFallback() {
  for (Known& k : known_) FcCharSetDestroy(k.covers);
  if (config_) FcConfigDestroy(config_);
}

std::optional<FontFallback::Face> FontFallback::faceFor(char32_t ch) {
  auto it = answers_.find(ch);
  if (it != answers_.end()) return it->second;
  std::optional<Face> face = search(ch);
  answers_.emplace(ch, face);
  return face;
}

std::optional<FontFallback::Face> FontFallback::search(char32_t ch) {
  if (!loaded_) {
    // Set before loading, so a failed load is not retried: config_ stays null and every search
    // gives none.
    loaded_ = true;
    config_ = FcInitLoadConfigAndFonts();
  }
  if (!config_) return std::nullopt;
  for (const Known& k : known_)
    if (FcCharSetHasChar(k.covers, static_cast<FcChar32>(ch))) return k.face;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, static_cast<FcChar32>(ch));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Sorted best match first, but a listed font may still lack ch, so each one's coverage is
  // checked below.
  FcFontSet* fonts = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
  std::optional<Face> found;
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
        !FcCharSetHasChar(has, static_cast<FcChar32>(ch)))
      continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    const std::string path(reinterpret_cast<const char*>(file));
    if (!openableByTheTextLibrary(path)) continue;
    found = Face{path, index};
    // has is borrowed from the font's pattern; known_ takes its own reference, which the
    // destructor releases.
    known_.push_back({*found, FcCharSetCopy(has)});
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace app
