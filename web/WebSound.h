#pragma once

#include <cstddef>
#include <string>

#include "platform/SoundSink.h"

namespace web {

// The two sound channels through the page's Web Audio. Browsers allow sound only after a gesture, so
// nothing is made before unlock(); then the synthesized clips are handed to the page one per frame,
// and what the game played meanwhile (the music) starts once its clip is there.
class WebSound : public eng::SoundSink {
 public:
  void played(eng::ChannelId channel, const std::string& clip, float volume, bool muted, bool loop) override;
  void changed(eng::ChannelId channel, float volume, bool muted) override;
  void stopped(eng::ChannelId channel) override;

  // Starts the page's audio (call within a gesture).
  void unlock();
  // Hands the next clip to the page, once unlocked.
  void update();

 private:
  bool unlocked_ = false;
  size_t made_ = 0;  // clips handed over so far
};

}  // namespace web
