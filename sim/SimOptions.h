#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the simulator is asked to play: which game, how many colours (the first ones of "Red",
// "Blue", "Yellow", "Green"), how many matches from which seed, the frame time, how many worlds
// run side by side, whether every event is narrated, and the game time after which a match that
// has not ended counts as stuck. Benchmarks may leave out the rule checks to time the game alone.
// Online, each match is two devices of two colours meeting through the in-process service.
struct SimOptions {
  std::string game = "ludo";  // "ludo" or "snake"
  int colors = 4;
  int matches = 100;
  uint64_t firstMatch = 0;  // index of the first match played (the run's later ones follow on)
  uint64_t seed = 1;
  double dt = 1.0 / 60;
  int jobs = 1;
  bool verbose = false;
  bool results = false;  // one result line per match, in match order
  double maxGameSeconds = 20000;
  bool checkRules = true;  // inspect the match's rules after every frame
  bool online = false;     // two devices play each match through the in-process online service
  double delay = 0;        // online: seconds before what one device sends reaches the other
  // Online: the chance that a player goes idle as his turn comes, for a spell of 10 to 60 s of game
  // time, drawn from the match's seed: half the spells freeze his device (no frames at all, as a
  // hidden page or a stalled app), the others leave it running untouched (nobody taps).
  double idleChance = 0;
  int devices = 2;         // online: the devices of a match, each a player (2, 3 or 4)
  int computers = 0;       // online: computer seats the room's maker adds (played by his device)
  // The computer's strength for each colour, in colour-index order: "default" or "hard" (Ludo only).
  std::array<std::string, 4> strength{"default", "default", "default", "default"};

  // Online through a real ludo-server (ws://HOST:PORT) instead of the in-process service: a few
  // threads step many devices in turn, each device's game clock kept to speed times the wall clock.
  std::string server;
  int clients = 16;        // devices connected at once (two per match)
  int threads = 4;         // threads stepping the devices
  double speed = 5;        // game seconds per wall second
  double runTime = 0;      // wall seconds after which no match starts (0: no limit)
  double drainTime = 120;  // wall seconds the matches under way may take after that
  double restartChance = 0;  // online: chance that one device's game restarts mid-match and rejoins
  double cutShare = 0;     // share of matches in which one connection is cut mid-match ...
  double goneShare = 0.5;  // ... of which this share never comes back (the others resume)
  bool hostile = false;    // a hostile client sends malformed, oversized and flooding traffic meanwhile

  // One device of one match in this process, meeting its opponent (another process, or any other
  // client of the server) in the room of this name: device 0 makes the room and plays Red, device 1
  // joins it by name and plays Blue.
  std::string room;
  int device = -1;  // 0 or 1 with a room; -1: both devices of every match are in this process

  // True when this process plays one device of a named room.
  bool namedRoom() const { return !room.empty(); }

  // True when a match is more than two devices, or has computer seats: device 0 makes a named room for
  // every seat, the others join it and take the colours of their places.
  bool group() const { return devices > 2 || computers > 0; }

  // True for the Ludo board, false for snakes and ladders.
  bool ludo() const { return game == "ludo"; }
};
