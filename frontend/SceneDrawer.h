#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/ArtBook.h"
#include "frontend/LayerCache.h"
#include "frontend/Painter.h"

namespace eng {
class Object;
class World;
}  // namespace eng

namespace frontend {

// Draws a world's scene: every visible object in order (children after parents, later on top), each
// as its image's art, then its text or text field, then its children; the animator flags as motion
// ("Shake" wobbles and rolls a dice face, "Blink" pulses a halo around a choosable piece); and the
// scene transition's fade to black over everything. The player panel of the colour on turn glows; a
// text list that runs past its box (the computer's console) shows its newest lines inside the box; a
// menu seat set to "NONE" is drawn faded. An object that covers the whole frame (a backdrop, the dim
// behind a popup) goes on to every edge of the drawable. The settled board goes into the painter's
// retained layer, and later frames copy it instead of drawing it again; each piece, dice face, panel
// and button above it is drawn once per look into a kept picture (a sprite) and then only copied.
class SceneDrawer {
 public:
  // A drawer painting art from art.
  explicit SceneDrawer(ArtBook& art) : art_(art) {}
  // Draws w's scene with painter at time seconds, and then overlay (what the front-end draws over the
  // scene, which must look the same in every frame until invalidate() is called). Where the painter
  // keeps its last frame, a frame redraws only the places where something changed.
  void draw(eng::World& w, Painter& painter, double time, const std::function<void()>& overlay = {});
  // The next frame is drawn whole (the front-end's overlay changed).
  void invalidate() { whole_ = true; }
  // How many frames so far were drawn only where something changed.
  uint64_t framesInPart() const { return framesInPart_; }
  // With caching off every object is drawn afresh in every frame, with no layer and no sprites: the
  // reference picture that the cached drawing must match.
  void setCaching(bool on) { caching_ = on; }
  // True when some visible object plays an animation (animations run on game time, so none while paused).
  static bool animating(const eng::World& w);
  // The name of the player panel of the colour on turn on w's board (colour + "Panel"), or empty.
  static std::string panelOnTurn(const eng::World& w);

 private:
  // How one object of the draw order is drawn: moved up by lift (a scrolled list), at an opacity, and
  // muted (drawn in grey) when it is the control of a seat that is off, found below offControl.
  struct Look {
    float lift = 0;
    float opacity = 1;
    bool muted = false;
    const eng::Object* offControl = nullptr;
  };

  // Adds o and its visible descendants to the draw order.
  void collect(const eng::Object& o, Look look);
  // Adds the children of a list area, scrolled so that its last rows show inside it and clipped to it.
  void collectList(const eng::Object& list, Look look);
  // Draws o itself, without its children.
  void drawObject(const eng::Object& o, const Look& look, Painter& painter, double time);
  // Where o, drawn with look, can paint.
  static LayerCache::Reach reachOf(const eng::Object& o, const Look& look);
  // True for what is drawn above the board, never in the layer: pieces, dice, markers, badges, rank
  // labels, prompts, the player panels, anything with a text, a field or a toggle, and what animates.
  static bool drawnAbove(const eng::Object& o);
  // True when o's box covers the whole frame, so that it is drawn out to the drawable's edges.
  static bool coversFrame(const eng::Object& o);
  // The key of the sprite that o's picture is kept under, or 0 when o's picture is drawn afresh
  // (turned or shaken, moving with time, painting far past its box, or too big to be worth keeping).
  uint64_t spriteKey(const eng::Object& o, const Look& look, float w, float h, int blink, bool glow) const;
  // True for art that paints little past its box (the pieces, cells, dice, panels, buttons, badges);
  // the backdrops, the boards, the snakes and ladders and any other art may paint anywhere.
  static bool keepsToItsBox(const std::string& art);
  static void drawTurnGlow(const Pen& pen, float w, float h);
  static const eng::Object* offSeatControl(const eng::Object& o);
  static const std::string* countedMark(const eng::Object& o);
  static bool scrollsAsList(const eng::Object& o);
  void drawField(const eng::Object& o, const Pen& pen, Painter& painter, float w, float h, float scale);
  static void drawToggle(const eng::Object& o, const Pen& pen, float w, float h);
  static bool animates(const eng::Object& o);
  // Notes how each object outside the layer looks this frame; 1 with the area to redraw when only
  // some of them changed (and may be redrawn there), 0 when the frame must be drawn whole, -1 when
  // nothing changed at all.
  int changes(bool partly, PaintRect& area);

  // How an object outside the layer looked in the last frame, and where it could paint.
  struct Shown {
    uint64_t look = 0;
    LayerCache::Reach reach;
    uint64_t frame = 0;
  };

  ArtBook& art_;
  LayerCache layers_;
  std::vector<const eng::Object*> items_;
  std::vector<Look> looks_;
  std::vector<LayerCache::Reach> reach_;
  std::vector<char> above_;
  std::string onTurn_;
  bool caching_ = true;
  std::unordered_map<uint64_t, Shown> shown_;  // by object serial
  uint64_t frame_ = 0;
  bool whole_ = true;
  uint64_t framesInPart_ = 0;
};

}  // namespace frontend
