#pragma once

#include <ostream>

#include "sim/SimOptions.h"
#include "sim/SimReport.h"

// A whole simulator run: the matches of the options played on as many threads as asked, one world
// per match, each match with its own seed; narration is written in match order.
class SimRun {
 public:
  // Plays every match; narration (when verbose) goes to out.
  static SimReport Run(const SimOptions& options, std::ostream& out);
};
