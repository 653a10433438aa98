#pragma once

#include <memory>
#include <string>

namespace eng {
class World;
}

namespace frontend {

// The online play of the game on every front-end: the network client of the room and chat services, reaching
// the ludo-server at the address given (the command line, or the page), with this build's application id and
// version; its notes go to the world's debug log.
class OnlineClient {
 public:
  // The application id players of this game share; players of other ids never meet.
  static constexpr const char* kAppId = "ludo-and-snakes";
  // The game's version: only players of the same version meet.
  static constexpr const char* kAppVersion = "1";

  // Gives w the online services of the server at address ("ws://HOST:PORT"); false (and why in
  // error) when the address cannot be read.
  static bool attach(eng::World& w, const std::string& address, std::string& error);
  // True while w's online services may have something coming: a session up or being made (events
  // arrive only when the world pumps them, so the frame loop must keep running meanwhile).
  static bool live(eng::World& w);
};

}  // namespace frontend
