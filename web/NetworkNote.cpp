/*
 * Decides when the no-network note is due and paints it as two plates and two lines of text.
 */
#include "web/NetworkNote.h"

#include "frontend/Pen.h"
#include "platform/World.h"

namespace web {

bool NetworkNote::shows(eng::World& w) const {
  const eng::Object* panel = w.find("ConnectionPanel");
  // A missing panel counts as hidden, and the note waits until a scene fade has wholly cleared.
  return !online_ && panel && panel->activeInHierarchy() && w.transition().alpha() <= 0;
}

void NetworkNote::draw(frontend::Painter& painter) {
  frontend::Pen pen(painter, {0, -290});
  pen.roundRect(0, -3, 600, 120, 24, {0, 0, 0, 90});
  pen.roundRect(0, 0, 600, 120, 24, {150, 36, 44, 245});
  pen.text("No network: online play needs one.", 0, 24, 560, 44, 28, {255, 255, 255, 255},
           eng::TextAlign::Centre, true);
  pen.text("Local matches play without it.", 0, -24, 560, 44, 26, {255, 236, 236, 255});
}

}  // namespace web
