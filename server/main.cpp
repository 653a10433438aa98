// ludo-server: rooms, the lobby, the master client, the state relay and chat for online matches.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "server/Server.h"
#include "server/ServerOptions.h"

int main(int argc, char** argv) {
  CLI::App app{"ludo-server: the online rooms and chat of Ludo and Snakes and Ladders"};
  server::ServerOptions options(app);
  CLI11_PARSE(app, argc, argv);

  server::Logger log(std::clog, options.level());
  try {
    server::Server server(options.config(), log);
    server.stopOnSignals();
    server.run();
  } catch (const std::exception& e) {
    log.write(server::Logger::Level::Error, 0, std::string("cannot serve: ") + e.what());
    return 1;
  }
  return 0;
}
