#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class Object;
}

namespace frontend {

// Keeps track of which objects have stayed the same, so the scene drawer can draw the unchanging
// start of its draw order (the backdrop, the board and its cells, the snakes and ladders) once into
// a retained layer and then only copy that layer, drawing just what moves on top. An object counts
// as settled once it has looked the same for a while and does not animate.
class LayerCache {
 public:
  // Looks at this frame's objects in draw order; the number of leading ones the layer stands for.
  size_t plan(const std::vector<const eng::Object*>& items);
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
  void forgetGone(const std::vector<const eng::Object*>& items);

  std::unordered_map<uint64_t, Seen> seen_;
  uint64_t frame_ = 0;
  uint64_t layerKey_ = 0;
  bool reusable_ = false;
};

}  // namespace frontend
