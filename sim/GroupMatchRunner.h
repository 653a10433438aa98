#pragma once

#include <cstdint>

#include "sim/MatchResult.h"
#include "sim/SimOptions.h"

// Plays one online match of three or four devices, or of devices and computer seats, through an
// in-process server of its own: device 0 makes a named room for every seat on the menu's room
// screen, the others join it by name and take the colours of their places, device 0 gives the seats
// left to the computer (its own device plays them) and starts. All worlds step in turn on the calling
// thread, each playing its seat with an automatic tapper. The match fails when any two boards
// disagree at a move, when a board breaks a rule, when the devices see different finishing orders,
// or when it does not end in time.
class GroupMatchRunner {
 public:
  // Plays match index of the run described by options, every device on the calling thread.
  static MatchResult Play(const SimOptions& options, uint64_t index);
};
