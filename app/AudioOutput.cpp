#include "app/AudioOutput.h"

#include <SDL.h>

namespace app {

std::unique_ptr<AudioOutput> AudioOutput::open(std::string& why) {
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
