#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class Object;
}

namespace frontend {

// Keeps track of which objects have stayed the same, so the scene drawer can draw the settled board
// (the backdrop, the board and its cells, the bases, the snakes and ladders, the buttons around them)
// once into a retained layer and then only copy that layer, drawing the pieces, the dice, the panels
// and the texts above it. An object counts as settled once it has looked the same for a while and does
// not animate; it goes into the layer when it is settled, is not one of the things drawn above the
// board, and reaches no object drawn before it that stays out of the layer, so that drawing the layer
// first and the rest after it in order paints the same picture. What is drawn above the board counts
// as reaching everything, wherever it stands now: so a piece that moves never changes what the layer
// holds, and the layer is drawn again only when the board itself changes or the window's size does.
class LayerCache {
 public:
  // Where an object can paint: within the rectangle of half-width w and half-height h around (x, y),
  // in the reference frame; an object whose w is kPaintsNothing paints nothing, and is neither in the
  // layer nor in the way of it.
  struct Reach {
    float x = 0, y = 0, w = 0, h = 0;
  };
  static constexpr float kPaintsNothing = -1;

  // Looks at this frame's objects in draw order, with where each can paint and whether it is drawn
  // above the board; the number the layer stands for (none when too few settle).
  size_t plan(const std::vector<const eng::Object*>& items, const std::vector<Reach>& reach,
              const std::vector<char>& above);
  // True when the item at index of the last plan goes into the layer.
  bool layered(size_t index) const { return layered_[index] != 0; }
  // True when the layer was drawn from exactly those objects looking exactly as they do now.
  bool reusable() const { return reusable_; }
  // A summary of how an object is drawn: equal summaries draw the same.
  static uint64_t look(const eng::Object& o);

  static constexpr uint64_t kSettleFrames = 30;
  static constexpr size_t kFewestObjects = 8;

 private:
  struct Seen {
    uint64_t look = 0;
    uint64_t changedAt = 0;
  };

  // True for objects whose picture moves with time on its own.
  static bool animates(const eng::Object& o);
  // Where an object drawn above the board may come to paint: anywhere.
  static constexpr float kEverywhere = 1e6f;
  void forgetGone(const std::vector<const eng::Object*>& items);

  std::unordered_map<uint64_t, Seen> seen_;
  std::vector<char> layered_;
  std::vector<Reach> live_;
  uint64_t frame_ = 0;
  uint64_t layerKey_ = 0;
  bool reusable_ = false;
};

}  // namespace frontend
