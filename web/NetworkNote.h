#pragma once

#include "frontend/Painter.h"

namespace eng {
class World;
}

namespace web {

// Tells the player, while the browser has no network, that online play needs one: a note under the
// card of the connecting panel, which otherwise only says it is connecting. Local matches need no
// network, so nothing else shows it.
class NetworkNote {
 public:
  // The browser's network came or went.
  void setOnline(bool online) { online_ = online; }
  // True while the browser says it has a network.
  bool online() const { return online_; }
  // True when w shows the connecting panel while there is no network; the frame then draws the note.
  bool shows(eng::World& w) const;
  // Draws the note.
  static void draw(frontend::Painter& painter);

 private:
  bool online_ = true;
};

}  // namespace web
