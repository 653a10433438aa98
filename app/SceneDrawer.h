#pragma once

#include <vector>

#include "app/ArtBook.h"
#include "app/LayerCache.h"
#include "app/Painter.h"

namespace eng {
class Object;
class World;
}  // namespace eng

namespace app {

// Draws a world's scene: every visible object in order (children after parents, later on top), each
// as its image's art, then its text or text field, then its children; the animator flags as motion
// ("Shake" wobbles and rolls a dice face, "Blink" pulses a halo around a choosable piece); and the
// scene transition's fade to black over everything. The settled start of the draw order goes into
// the painter's retained layer, and later frames copy it instead of drawing it again.
class SceneDrawer {
 public:
  // A drawer painting art from art.
  explicit SceneDrawer(ArtBook& art) : art_(art) {}
  // Draws w's scene with painter at time seconds.
  void draw(eng::World& w, Painter& painter, double time);
  // True when some visible object plays an animation (animations run on game time, so none while paused).
  static bool animating(const eng::World& w);

 private:
  // Adds o and its visible descendants to the draw order.
  void collect(const eng::Object& o);
  // Draws o itself, without its children.
  void drawObject(const eng::Object& o, Painter& painter, double time);
  void drawField(const eng::Object& o, const Pen& pen, Painter& painter, float w, float h, float scale);
  static void drawToggle(const eng::Object& o, const Pen& pen, float w, float h);
  static bool animates(const eng::Object& o);

  ArtBook& art_;
  LayerCache layers_;
  std::vector<const eng::Object*> items_;
};

}  // namespace app
