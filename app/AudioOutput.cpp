#include "app/AudioOutput.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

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

std::unique_ptr<AudioOutput> AudioOutput::open(std::string& why) {
  QuietErrors quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<AudioOutput> out(new AudioOutput());
  out->bank_ = std::make_unique<SoundBank>();
  out->sink_ = std::make_unique<MixerSoundSink>(*out->bank_);
  return out;
}

AudioOutput::~AudioOutput() {
  Mix_HaltChannel(-1);
  sink_.reset();
  bank_.reset();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace app
