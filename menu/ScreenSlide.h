#pragma once

#include "platform/Component.h"
#include "platform/ObjRef.h"
#include "platform/Vec3.h"

// The animation behind a menu screen's flag "Change": the screen glides to its shown place or to its
// place off to the side, and its content is hidden once it has left, so that nothing on a screen
// that is away can be seen or tapped.
class ScreenSlide : public eng::ComponentOf<ScreenSlide> {
 public:
  void Update() override;

  // True when the screen is (or is gliding to being) shown.
  bool Showing() const;

  eng::Vec3 shownAt;
  eng::Vec3 awayAt;
  bool shownWhenChanged = false;  // the screen is shown while "Change" is set (else while it is clear)
  float speed = 10;               // fraction of the remaining distance covered per second
  eng::ObjRef content;            // hidden while the screen is away
};
