#pragma once

#include <ostream>
#include <string>

#include "net/ClientSettings.h"
#include "sim/SimOptions.h"
#include "sim/SimReport.h"

// Plays the run's online matches through a real ludo-server over the game's network client: a few
// threads each step many devices in turn (each device only ever on its own thread, its match-wide
// values swapped in for its frames), keeping options.clients devices connected at once and each
// device's game clock at options.speed times the wall clock. Matches start until options.matches
// have been played or options.runTime has passed; those under way then get options.drainTime to
// end. In a share of matches one device's connection is cut on the board: it comes back within the
// server's grace and the match goes on, or it never comes back and the other device plays on alone.
// Each pair of devices meets under an application id of its own, so that the automatic search of
// one match never finds the room of another.
class ServerMatchRun {
 public:
  // Plays the run and reports it; narration goes to out.
  static SimReport Run(const SimOptions& options, std::ostream& out);
  // The network client's settings for a device of the run under application id app and version.
  // The client counts time by the game's clock, which runs options.speed times the wall clock, so
  // its patience is scaled to stay the same in wall seconds, and so is the pace at which it sends.
  static net::ClientSettings Client(const SimOptions& options, const std::string& app,
                                    const std::string& version);
};
