#pragma once

#include <sys/types.h>

#include <string>

namespace app {

// Finds out, before the window exists, whether OpenGL on this display would draw on a GPU or in a
// software rasteriser, without loading OpenGL into the game's own process. A child process, started
// before SDL, asks the X display whether it offers direct rendering at all and, when it does, makes an
// OpenGL context and reads the renderer's name. It keeps its own connection to the display until its
// answer is collected, once the game is connected: an X server left without clients resets and
// drops whoever connects at that moment. Where OpenGL is a software rasteriser the window is
// better drawn by SDL's own software renderer, which needs a fraction of the memory, the start-up time
// and the CPU.
class RendererProbe {
 public:
  // A probe that was never started: nothing is known.
  RendererProbe() = default;
  RendererProbe(RendererProbe&& other) noexcept;
  RendererProbe& operator=(RendererProbe&& other) noexcept;
  RendererProbe(const RendererProbe&) = delete;
  RendererProbe& operator=(const RendererProbe&) = delete;
  // Ends a child that is still looking.
  ~RendererProbe();

  // Starts looking at the display the game will open (call it before SDL starts). When the
  // environment already names SDL's renderer, that choice stands and nothing is started.
  static RendererProbe start();
  // True when the window should use SDL's software renderer; waits for the child's answer (for at
  // most a second and a half, then the answer is no). Call it once the game is connected to the
  // display (after SDL's video starts).
  bool software();
  // What the answer rests on: the OpenGL renderer's name or why there is none (empty: not known).
  const std::string& finding();
  // True when an OpenGL renderer of this name, or this finding, means drawing without a GPU.
  static bool namesSoftware(const std::string& finding);

  // The finding of a display that offers no direct rendering, where OpenGL can only be software.
  static constexpr const char* kNoDirectRendering = "no direct rendering on this display";

 private:
  void collect();
  void end();

  pid_t child_ = -1;
  int pipe_ = -1;     // the child's answer
  int release_ = -1;  // closing it lets the child end
  std::string finding_;
};

}  // namespace app
