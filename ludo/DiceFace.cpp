/*
 * Drives the animator, picture and rotation of the dice's first child, and does nothing when that
 * child is absent.
 */
#include "ludo/DiceFace.h"

#include "platform/Object.h"

void DiceFace::Shake(eng::Object* dice) {
  eng::Object* face = dice ? dice->child(0) : nullptr;
  if (!face || !face->animator) return;
  face->animator->enabled = true;
  face->animator->setBool("Shake", true);
}

void DiceFace::Settle(eng::Object* dice, const eng::Sprite& face) {
  eng::Object* shown = dice ? dice->child(0) : nullptr;
  if (!shown) return;
  if (shown->animator) {
    shown->animator->setBool("Shake", false);
    shown->animator->enabled = false;
  }
  // A face that has no picture yet gets one here, so the assignment below has a target.
  if (!shown->image) shown->image.emplace();
  shown->image->sprite = face;
  shown->transform.rotation = 0;
}
