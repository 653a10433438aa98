#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "ludo/HoldingDatas.h"
#include "platform/ObjRef.h"

namespace eng {
class World;
}

// Watches a board from outside after every frame, as a spectator would: counts each colour's rolls
// and, when asked, narrates every roll, move, capture, jump and finish as one line each.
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
  };
  // The roll part of the turn controller on this board.
  struct TurnView {
    bool allowDice = false;
    int roll = 0;
    std::string color;
  };

  TurnView Turn() const;
  void SeeRoll();
  void SeeGhuti(Watched& g);
  void SeeArrival(Watched& g, eng::Object* from, eng::Object* to);
  bool Jumping(const eng::Object& g) const;

  eng::World& w_;
  bool ludo_;
  bool narrate_;
  std::string prefix_;
  std::ostringstream text_;
  std::vector<Watched> ghutis_;
  bool allowDice_ = true;
  int lastRoll_ = 0;
  std::array<long, 4> rolls_{};
};
