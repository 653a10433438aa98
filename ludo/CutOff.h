#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class Object;
}

// The capture controller of a board: on the Ludo board it captures a lone rival on the landing
// cell and glides it back to its base; on the snakes board it performs the jump along a snake or a
// ladder. Either way the turn check follows once the glide is over.
class CutOff : public eng::ComponentOf<CutOff> {
 public:
  void Awake() override;
  void Update() override;

  // The capture check for obj, whose walk has just ended on its current cell.
  void CutItOff(eng::Object& obj);
  // Starts the return of Cutted to its base.
  void SentItBack();
  // Ends the glide and runs the turn check.
  void stopAllow();
  // The jump check for cut on the snakes board.
  void SnakeMouthOrLadder(eng::Object& cut);

  eng::ObjRef Cutted;
  bool allow = false;
  float lerpSpeed = 50;

  static eng::CompRef<CutOff>& cut();

 private:
  // The spot in its base that a captured ghuti g glides back to (the object named after it with
  // "pos"), found again only after the world has destroyed or renamed something.
  eng::Object* BaseSpotOf(const eng::Object& g);

  eng::ObjRef baseSpotFor_;
  eng::ObjRef baseSpot_;
  uint64_t baseSpotDestroys_ = 0;
  uint64_t baseSpotRenames_ = 0;
};
