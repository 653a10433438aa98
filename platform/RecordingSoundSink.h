#pragma once

#include <string>
#include <vector>

#include "platform/SoundSink.h"

namespace eng {

// A headless sound backend that records every clip started, with the channel's volume and mute
// state at that moment, so tests can see what was heard.
class RecordingSoundSink : public SoundSink {
 public:
  // One clip started on a channel.
  struct Play {
    ChannelId channel;
    std::string clip;
    float volume;
    bool muted;
  };
  void played(ChannelId channel, const std::string& clip, float volume, bool muted, bool loop) override;
  void changed(ChannelId channel, float volume, bool muted) override;
  void stopped(ChannelId) override {}

  // Every clip started, oldest first.
  const std::vector<Play>& plays() const { return plays_; }
  // The clips started on the effects channel, oldest first.
  std::vector<std::string> effects() const;
  // How often clip was started on the effects channel.
  size_t effectCount(const std::string& clip) const;
  // Last volume and mute state reported for a channel.
  float volume(ChannelId c) const { return c == ChannelId::Music ? musicVolume_ : effectsVolume_; }
  // Last mute state reported for a channel.
  bool muted(ChannelId c) const { return c == ChannelId::Music ? musicMuted_ : effectsMuted_; }
  // Forgets what was recorded.
  void clear() { plays_.clear(); }

 private:
  std::vector<Play> plays_;
  float musicVolume_ = 1, effectsVolume_ = 1;
  bool musicMuted_ = false, effectsMuted_ = false;
};

}  // namespace eng
