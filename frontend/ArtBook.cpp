/*
 * Splits an art key at its first slash and offers the two halves to the painters in turn until one
 * accepts them. A key that none accepts still gets a plain shape, and the result tells the caller
 * which case it was.
 */
#include "frontend/ArtBook.h"

#include <algorithm>

#include "frontend/AvatarArt.h"
#include "frontend/ButtonArt.h"
#include "frontend/ChatArt.h"
#include "frontend/ClockArt.h"
#include "frontend/LudoBoardArt.h"
#include "frontend/OnlineArt.h"
#include "frontend/Palette.h"
#include "frontend/PieceArt.h"
#include "frontend/SnakesBoardArt.h"
#include "frontend/UiArt.h"
#include "platform/DebugLog.h"

namespace frontend {

bool ArtBook::paint(const std::string& category, const std::string& variant, const Pen& pen,
                    const ArtContext& ctx) {
  // The chain stops at the first painter that returns true, so an earlier painter wins if two
  // accept the same key.
  return PieceArt::draw(category, variant, pen, ctx) || AvatarArt::draw(category, variant, pen, ctx) ||
         LudoBoardArt::draw(category, variant, pen, ctx) ||
         SnakesBoardArt::draw(category, variant, pen, ctx) || ButtonArt::draw(category, variant, pen, ctx) ||
         UiArt::draw(category, variant, pen, ctx) || ChatArt::draw(category, variant, pen, ctx) ||
         OnlineArt::draw(category, variant, pen, ctx) || ClockArt::draw(category, variant, pen, ctx);
}

bool ArtBook::moves(const std::string& key) {
  // Keep this list in step with the painters that read ctx.time.
  return key == "prompt/roll" || key == "prompt/arrow" || key == "game/highlight" || key == "online/spinner";
}

bool ArtBook::draw(const std::string& key, const Pen& pen, const ArtContext& ctx) {
  // An empty key means nothing to draw and counts as success, so it is never recorded as unknown.
  if (key.empty()) return true;
  size_t slash = key.find('/');
  std::string category = key.substr(0, slash);
  std::string variant = slash == std::string::npos ? "" : key.substr(slash + 1);
  if (paint(category, variant, pen, ctx)) return true;
  pen.roundRect(0, 0, ctx.w, ctx.h, std::min(ctx.w, ctx.h) * 0.15f, ctx.tint);
  // The insertion comes first in the condition, so the key is recorded even without a log.
  if (unknown_.insert(key).second && log_)
    log_->write("art: no painting for \"" + key + "\", drawn as a plain shape");
  return false;
}

}  // namespace frontend
