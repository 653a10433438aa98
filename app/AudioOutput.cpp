#include "app/AudioOutput.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace app {

namespace {
// Keeps the sound libraries' own complaints about a missing device off the terminal while the device
// is opened; the reason still comes back through SDL and is told once.
class QuietErrors {
 public:
  QuietErrors() : saved_(dup(STDERR_FILENO)) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
  ~QuietErrors() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};
}  // namespace

AudioOutput::AudioOutput() = default;

bool AudioOutput::open(std::string& why, std::function<void()> made) {
  if (opened_) return true;
  QuietErrors quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kBufferSamples) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  opened_ = true;
  bank_ = std::make_unique<SoundBank>(std::move(made));
  return true;
}

bool AudioOutput::update() {
  if (playing_) return true;
  if (!bank_ || !bank_->ready()) return false;
  sink_.clipsArrived(*bank_);
  playing_ = true;
  return true;
}

AudioOutput::~AudioOutput() {
  if (!opened_) return;
  Mix_HaltChannel(-1);
  bank_.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace app
