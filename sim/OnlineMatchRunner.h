#pragma once

#include <cstdint>

#include "sim/MatchResult.h"
#include "sim/OnlineDevice.h"
#include "sim/SimOptions.h"

class MoveLedger;

// Plays one online match of two devices through an in-process server of its own: each device is a
// world, both stepped in turn on the calling thread, that goes through the menu's online entry and
// automatic search into the same room and plays its seat with an automatic tapper. The match fails when the two boards
// disagree at a move, when either board breaks a rule, when the devices see different finishing
// orders, or when it does not end in time.
class OnlineMatchRunner {
 public:
  // Plays match index of the run described by options, both devices on the calling thread.
  static MatchResult Play(const SimOptions& options, uint64_t index);
  // The result of match index from what devices a and b saw and the ledger of their boards. With
  // departed 0 or 1, that device left mid-match for good: the boards are compared up to its
  // departure, and the other device must have played the match to its end without it.
  static MatchResult Judge(const SimOptions& options, uint64_t index, const OnlineDevice::Outcome& a,
                           const OnlineDevice::Outcome& b, const MoveLedger& ledger, int departed = -1);
};
