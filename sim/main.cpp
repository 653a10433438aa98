#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "match/MatchColors.h"
#include "net/ServerAddress.h"
#include "sim/DeviceRun.h"
#include "sim/SimOptions.h"
#include "sim/SimRun.h"

namespace {
// Refuses what is not a finite number ("nan", "inf", "1e999") before a range check sees it: a NaN
// passes every comparison, and a frame time or time limit of NaN never lets a match end.
const CLI::Validator Finite(
    [](std::string& text) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return "not a finite number: " + text;
      return std::string();
    },
    "FINITE");

// Reads --strength: one strength for every colour ("default" or "hard"), or colour=strength pairs
// joined by commas ("Red=hard,Blue=default"), the colours not named staying at the default.
std::string ReadStrength(const std::string& text, std::array<std::string, 4>& strength) {
  auto known = [](const std::string& s) { return s == "default" || s == "hard"; };
  if (known(text)) {
    strength.fill(text);
    return "";
  }
  std::array<std::string, 4> read{"default", "default", "default", "default"};
  size_t at = 0;
  while (at <= text.size()) {
    size_t comma = std::min(text.find(',', at), text.size());
    std::string pair = text.substr(at, comma - at);
    size_t eq = pair.find('=');
    int color = eq == std::string::npos ? -1 : MatchColors::IndexOf(pair.substr(0, eq));
    if (color < 0 || !known(pair.substr(eq + 1)))
      return "not a strength: " + pair + " (default, hard, or Colour=default|hard joined by commas)";
    read[static_cast<size_t>(color)] = pair.substr(eq + 1);
    at = comma + 1;
  }
  strength = read;
  return "";
}
}  // namespace

// ludo-sim: plays computer-only matches of either board headless through the game's own scenes and
// components (or, with --online, two-device matches through the in-process online service) and
// reports how the colours placed, how many rolls a match takes, and how fast it runs. Exits with 1
// when a match got stuck, broke one of the match's rules or, online, when the two boards disagreed.
// With --room it is instead one device of one match through a ludo-server, meeting its opponent in
// that named room, and tells the match in one result line.
int main(int argc, char** argv) {
  SimOptions options;
  CLI::App app{"Plays computer-only Ludo or snakes-and-ladders matches headless and reports the results."};
  app.add_option("--game", options.game, "ludo or snake")->check(CLI::IsMember({"ludo", "snake"}));
  app.add_option("--colors", options.colors,
                 "colours taking part, the first ones of Red, Blue, Yellow, Green")
      ->check(CLI::Range(2, 4));
  app.add_option("--matches", options.matches, "matches to play")->check(CLI::Range(1, 100000000));
  app.add_option("--first-match", options.firstMatch,
                 "index of the first match, to replay a run's match alone with the same seed");
  app.add_option("--seed", options.seed,
                 "seed of the run; each match draws from its own seed derived from it");
  app.add_option("--dt", options.dt, "frame time in seconds")->check(Finite)->check(CLI::Range(1e-4, 1.0));
  app.add_option("--jobs", options.jobs, "matches played side by side, each in its own world and thread")
      ->check(CLI::Range(1, 1024));
  app.add_flag("--verbose", options.verbose, "print every roll, move, capture, jump and finish");
  app.add_flag("--results", options.results,
               "print one line per match, in match order: end, places, rolls per colour, frames and the end"
               " board's digest");
  app.add_option("--max-time", options.maxGameSeconds, "game seconds after which a match counts as stuck")
      ->check(Finite)
      ->check(CLI::Range(1.0, 1e9));
  app.add_flag(
      "--online", options.online,
      "two devices, each a world on its own thread, meet through the in-process online service and"
      " play each match of two colours with automatic taps; their boards are compared at every move");
  app.add_option("--idle-chance", options.idleChance,
                 "online: chance that a player goes idle for 10-60 s as his turn comes (frozen or away)")
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--devices", options.devices,
                 "online: devices of a match, each a player; more than two meet in a named room of the first")
      ->check(CLI::Range(2, 4));
  app.add_option(
         "--computers", options.computers,
         "online: computer seats the room's maker adds, played by his device (seats in all: at most 4)")
      ->check(CLI::Range(0, 2));
  app.add_option("--delay", options.delay, "online: seconds before what one device sends reaches the other")
      ->check(Finite)
      ->check(CLI::Range(0.0, 1.0));
  app.add_option("--restart-chance", options.restartChance,
                 "online: chance that one device of a match restarts its game mid-match (its world torn down and"
                 " booted again on its data folder) and rejoins the match; drawn from the match's seed")
      ->check(Finite)
      ->check(CLI::Range(0.0, 1.0));
  std::string strength;
  app.add_option("--strength", strength,
                 "the computer's strength on the Ludo board: default or hard for every colour, or per colour"
                 " as Red=hard,Blue=default")
      ->check(CLI::Validator(
          [](std::string& text) {
            std::array<std::string, 4> ignored;
            return ReadStrength(text, ignored);
          },
          "STRENGTH"))
      ->excludes("--online");
  std::vector<std::string> servers;
  auto* server = app.add_option("--server", servers,
                                "online: play through the ludo-server at ws://HOST:PORT over the network "
                                "client; repeated for several nodes of one service, tried in turn")
                     ->allow_extra_args(false);
  app.add_option("--clients", options.clients, "with --server: devices connected at once, two per match")
      ->check(CLI::Range(2, 20000))
      ->needs(server);
  app.add_option("--threads", options.threads, "with --server: threads that step the devices in turn")
      ->check(CLI::Range(1, 256))
      ->needs(server);
  app.add_option("--speed", options.speed, "with --server: game seconds per wall second")
      ->check(Finite)
      ->check(CLI::Range(0.1, 100.0))
      ->needs(server);
  app.add_option("--run-time", options.runTime,
                 "with --server: wall seconds after which no match starts (0: play every match)")
      ->check(Finite)
      ->check(CLI::Range(0.0, 86400.0))
      ->needs(server);
  app.add_option("--drain-time", options.drainTime,
                 "with --server: wall seconds the matches under way may take once the run time is up")
      ->check(Finite)
      ->check(CLI::Range(1.0, 86400.0))
      ->needs(server);
  app.add_option("--cut-share", options.cutShare,
                 "with --server: share of matches in which one device's connection is cut on the board")
      ->check(Finite)
      ->check(CLI::Range(0.0, 1.0))
      ->needs(server);
  app.add_option("--gone-share", options.goneShare,
                 "with --server: share of the cut devices that never come back (the others resume)")
      ->check(Finite)
      ->check(CLI::Range(0.0, 1.0))
      ->needs(server);
  app.add_flag("--hostile", options.hostile,
               "with --server: a hostile client sends malformed, oversized and flooding traffic meanwhile")
      ->needs(server);
  auto* room =
      app.add_option("--room", options.room,
                     "with --server: play one device of one match in the room of this name, the opponent"
                     " being another process (or any client of the game); print its result line")
          ->check(CLI::Validator(
              [](std::string& name) {
                return name.empty() ? std::string("a room needs a name") : std::string();
              },
              "NAME"))
          ->needs(server);
  app.add_option("--device", options.device,
                 "with --room: 0 makes the room and plays Red, 1 joins it by name and plays Blue")
      ->check(CLI::Range(0, 1))
      ->needs(room);
  room->needs("--device");
  // One device of one match: the options of a run of many matches have no meaning there.
  for (const char* many : {"--matches", "--first-match", "--jobs", "--delay", "--clients", "--threads",
                           "--run-time", "--drain-time", "--cut-share", "--gone-share", "--hostile"})
    room->excludes(many);
  app.footer(
      "With --room, the result line is: result game=ludo|snake device=0|1 colour=C end=E places=C1,C2 "
      "moves=N board=H\n  end: over (by the rules), left (the opponent left), broken (a rule broken on "
      "this board), stuck\n  places: the colours in finishing order; moves: the rolls seen on this board;"
      "\n  board: the FNV-1a 64 hash, in hex, of the ghutis at the end (see the README).\n"
      "Exit status 0 when the match ended by the rules with both players in, 1 when not, 2 on bad options.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help answers 0; every refused option or value exits 2, as the footer says.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (!strength.empty()) ReadStrength(strength, options.strength);
  options.server = net::ServerAddress::joinList(servers);
  if (!options.server.empty() && !options.online) {
    std::cerr << "--server plays online: add --online\n";
    return 2;
  }
  if ((app.count("--devices") || app.count("--computers")) &&
      (!options.online || !options.server.empty() || options.namedRoom())) {
    std::cerr << "--devices and --computers play through the in-process online service: add --online\n";
    return 2;
  }
  if (options.devices + options.computers > 4) {
    std::cerr << "a room holds at most 4 seats: --devices plus --computers\n";
    return 2;
  }
  if (options.online) {
    const int seats = options.devices + options.computers;
    if (app.count("--colors") && options.colors != seats) {
      std::cerr
          << "--online plays two colours, one per device (with --devices and --computers, one per seat)\n";
      return 2;
    }
    options.colors = seats;
  }
  if (options.namedRoom()) return DeviceRun::Run(options, std::cout, std::cerr);

  auto start = std::chrono::steady_clock::now();
  SimReport report = SimRun::Run(options, std::cout);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.Print(std::cout);
  report.PrintSpeed(std::cout, wall);
  return report.failures() == 0 ? 0 : 1;
}
