#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/PngReader.h"

// Runs the real `ludo` (and xdotool) on the test's X display: commands to completion, or the game in
// the background with its dice trace, and the pixel checks shared by the display tests.
class DisplayRun {
 public:
  // The game's binary.
  static std::string binary();
  // A new empty folder for the running test, removed when the test passes (kept when it fails).
  static std::string tempFolder();
  // Runs args to completion, at most seconds (then it is killed and -1 returned); its exit code,
  // with its standard output in output.
  static int run(const std::vector<std::string>& args, std::string* output = nullptr, double seconds = 60);
  // Starts args in the background; its process id.
  static pid_t start(const std::vector<std::string>& args);
  // Ends a background process and waits for it (killed if SIGTERM has not ended it within 5 s).
  static void stop(pid_t pid);
  // The first visible window of the process pid, asked for until seconds have passed; empty if none.
  static std::string findWindow(pid_t pid, double seconds);
  // The lines of the file at path (none if it does not exist yet).
  static std::vector<std::string> lines(const std::string& path);
  // Waits up to seconds for a line of path containing text (or ending with it); the line, or empty.
  static std::string waitForLine(const std::string& path, const std::string& text, double seconds,
                                 bool atEnd = false);
  // True when two colours differ by at most tolerance in every channel.
  static bool near(std::array<uint8_t, 3> rgb, std::array<int, 3> expected, int tolerance = 40);
};
