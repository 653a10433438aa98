#pragma once

#include "frontend/ArtBook.h"
#include "frontend/FeelCues.h"
#include "frontend/Painter.h"

namespace eng {
class World;
}

namespace web {

// The browser game's vibration setting: a switch in the boards' top bar, the bar of the sound
// switch, in the free place beside the leave control; shown only where the browser can vibrate.
// While it is on, a capture and a win each give a short vibration, whether the sound is on or off.
// The setting is kept in the browser's local storage.
class VibrationSwitch {
 public:
  // Reads the kept setting and whether this browser can vibrate.
  void start();
  // Looks at w after its frame and vibrates for a capture or a win; true when the switch came or
  // went, so the frame must be drawn.
  bool update(eng::World& w);
  // Draws the switch where the board shows it.
  void draw(frontend::Painter& painter, frontend::ArtBook& art) const;
  // A tap at reference point p: true when it hit the switch, which then flips.
  bool tap(frontend::PaintPoint p);
  // True while the switch is shown, and then where (a reference-frame point).
  bool shown(frontend::PaintPoint& at) const {
    at = at_;
    return shown_;
  }
  // True while vibrations are wanted.
  bool on() const { return on_; }

  static constexpr float kSize = 64;

 private:
  // Where the switch stands on w's board, or false when the board is not there to show it.
  static bool place(eng::World& w, frontend::PaintPoint& at);

  frontend::FeelCues cues_;
  bool able_ = false;
  bool on_ = true;
  bool shown_ = false;
  frontend::PaintPoint at_;
};

}  // namespace web
