#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace app {

// The synthesized clips loaded into the mixer, by clip name. They are made on a thread of their own,
// so that nothing waits for them: the splash covers the time they take, and until they are all
// loaded no clip is found.
class SoundBank {
 public:
  // Starts making every clip (the audio device must be open); made is called on the making thread
  // once they are all loaded.
  explicit SoundBank(std::function<void()> made = {});
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;
  // Stops making clips (after the one in hand) and frees those loaded.
  ~SoundBank();

  // True once every clip is loaded; from then on the bank no longer changes.
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  // The clip called name, or null (always null before ready).
  Mix_Chunk* find(const std::string& name) const;
  // Number of clips loaded (0 before ready).
  size_t size() const { return ready() ? chunks_.size() : 0; }

 private:
  void make(const std::function<void()>& made);

  std::map<std::string, Mix_Chunk*> chunks_;  // written by the making thread only before ready
  std::atomic<bool> ready_{false};
  std::atomic<bool> stop_{false};
  std::thread maker_;
};

}  // namespace app
