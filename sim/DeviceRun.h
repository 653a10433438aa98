#pragma once

#include <ostream>
#include <string>

#include "sim/OnlineDevice.h"
#include "sim/SimOptions.h"

// One device of one online match as a process of its own, the game's headless client: it meets its
// opponent in the named room of options.room through the ludo-server at options.server (under the
// game's own application id and version, so any client of the game may be the opponent), plays its
// seat with automatic taps, its game clock kept to options.speed times the wall clock, and tells
// the match in one result line. After the match ends on its board it stays in the room a while, so
// that an opponent still replaying the last move sees it end too rather than see this player leave.
class DeviceRun {
 public:
  // Plays the device's match and prints its result line to out (narration before it, when asked
  // for); what went wrong goes to err. Returns the process's exit status: 0 when the match ended by
  // the rules with both players in, 1 when it did not, 2 when the room name cannot be typed.
  static int Run(const SimOptions& options, std::ostream& out, std::ostream& err);
  // The result line of what the device saw: "result game=G device=D colour=C end=E places=P1,P2
  // moves=N board=H" (see the README for each field).
  static std::string ResultLine(const SimOptions& options, const OnlineDevice::Outcome& outcome);
  // How the match ended on the device: "over", "left" (the opponent left and the match was finished
  // without them), "broken" (a rule was broken on this board) or "stuck" (it never began or never
  // ended).
  static std::string End(const OnlineDevice::Outcome& outcome);
};
