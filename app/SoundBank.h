#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>

namespace app {

// The synthesized clips loaded into the mixer, by clip name.
class SoundBank {
 public:
  // Synthesizes and loads every clip (the audio device must be open).
  SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;
  ~SoundBank();

  // The clip called name, or null.
  Mix_Chunk* find(const std::string& name) const;
  // Number of clips loaded.
  size_t size() const { return chunks_.size(); }

 private:
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace app
