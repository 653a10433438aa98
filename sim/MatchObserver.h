#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ludo/HoldingDatas.h"
#include "platform/ObjRef.h"

class DiceAndTurn;
class DiceAndTurnSnake;

namespace eng {
class World;
}

// Watches a board from outside after every frame, as a spectator would: counts each colour's rolls
// and, when asked, narrates every roll, move, capture, jump and finish as one line each (the
// ghutis are followed only then). The ghutis
// and the cells they rest on are resolved again only after the world has destroyed something, so a
// quiet frame costs a read of each ghuti's state.
class MatchObserver {
 public:
  // Watches the board loaded in w; narrates into the observer's text when narrate is set.
  MatchObserver(eng::World& w, bool ludo, bool narrate, std::string prefix);

  // Looks at the board after a frame.
  void Frame();
  // The rolls made so far, per colour in colour-index order.
  const std::array<long, 4>& rolls() const { return rolls_; }
  // The narration so far.
  std::string narration() const { return text_.str(); }
  // Adds a line to the narration (when narrating).
  void Say(const std::string& line);

 private:
  // What was last seen of one ghuti.
  struct Watched {
    eng::ObjRef ghuti;
    eng::CompRef<HoldingDatas> data;
    std::string color;
    eng::ObjRef rest;  // the cell it was last listed on; none in its base
    bool inBoard = false;
    bool over = false;
    eng::Object* object = nullptr;    // ghuti, resolved while nothing is destroyed
    HoldingDatas* holding = nullptr;  // data, resolved while nothing is destroyed
    eng::Object* restCell = nullptr;  // rest, resolved while nothing is destroyed
    eng::ObjRef lookedAt;             // the current cell when its cell was last looked at
    uint64_t lookedRevision = 0;      // the cells' list revision then
  };
  // The roll part of the turn controller on this board.
  struct TurnView {
    bool allowDice = false;
    int roll = 0;
    const std::string* color;
  };

  TurnView Turn();
  // Resolves the ghutis and their rest cells (again after the world has destroyed something).
  void Resolve();
  void SeeRoll();
  void SeeGhuti(Watched& g);
  // Narrates the capture of g, which is back in its base.
  void SeeCapture(Watched& g);
  // Notes g resting on cell, other than where it last rested, once cell lists it.
  void SeeListing(Watched& g, eng::Object* cell);
  void SeeArrival(Watched& g, eng::Object* from, eng::Object* to);
  bool Jumping(const eng::Object& g) const;

  eng::World& w_;
  bool ludo_;
  eng::CompRef<DiceAndTurn> ludoTurn_;
  eng::CompRef<DiceAndTurnSnake> snakeTurn_;
  bool narrate_;
  std::string prefix_;
  std::ostringstream text_;
  std::vector<Watched> ghutis_;
  uint64_t destroys_ = 0;  // the world's destroy count when the ghutis were resolved
  bool allowDice_ = true;
  int lastRoll_ = 0;
  std::array<long, 4> rolls_{};
};
