#pragma once

#include <fstream>
#include <string>

namespace eng {
class World;
}

namespace app {

// Writes what the dice shows to a file, one line per frame in which it changed (and the window's size
// at the start and whenever it changes, and a line once the first frame is on screen): the frame, the
// scene, the dice face, whether it shakes, the roll text, the turn text, the turn record and the
// focused text field with its text. Tests read it to see that a click rolled the dice or that typing
// reached a field; the start-up measurement waits for the first frame's line.
class TraceWriter {
 public:
  // A writer to path (empty: writes nothing).
  explicit TraceWriter(const std::string& path);
  // True when lines go somewhere.
  bool active() const { return out_.is_open(); }
  // Writes a free line (the window's size, for instance).
  void note(const std::string& line);
  // Writes w's dice state if it differs from the last line.
  void frame(eng::World& w);

 private:
  std::ofstream out_;
  std::string last_;
};

}  // namespace app
