#pragma once

#include <SDL.h>

#include <memory>

#include "app/AudioOutput.h"
#include "app/GameWindow.h"
#include "app/LaunchOptions.h"
#include "app/RendererProbe.h"
#include "app/TraceWriter.h"
#include "frontend/FrameActivity.h"

namespace eng {
class World;
}

namespace app {

// The game in a window: taps from the mouse and touch screen go through the letterbox to the object
// under them, typing goes into the focused text field, the two sound channels play through the
// mixer, and frames are drawn paced by vsync while anything moves; otherwise the loop sleeps until
// input or until the next timer or routine is due, and steps the game then without drawing unless
// something shows a change. The window appears with its first frame drawn; the sound starts after it.
class DesktopApp {
 public:
  // An app started with options, drawing as probe finds best for the display.
  DesktopApp(LaunchOptions options, RendererProbe probe);
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;
  ~DesktopApp();

  // Opens the window (SDL's video must be initialised) and plays until the window closes; the exit code.
  int run();

 private:
  bool start();
  void loop();
  // Opens the audio device and starts making the clips (after the first frame is on screen).
  void openAudio();
  // Handles one event; false when the app should quit.
  bool handle(const SDL_Event& e);
  void tapAt(frontend::PaintPoint p);
  void followFocus();
  // Writes the window's size and its drawable's to the trace.
  void noteSize();
  std::string dataFolder() const;

  LaunchOptions options_;
  RendererProbe probe_;
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<eng::World> world_;
  TraceWriter trace_;
  frontend::FrameActivity activity_;
  bool typing_ = false;
  bool redraw_ = true;
  bool presented_ = false;  // the first frame has been shown
};

}  // namespace app
