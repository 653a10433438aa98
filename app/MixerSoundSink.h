#pragma once

#include <string>

#include "app/SoundBank.h"
#include "platform/SoundSink.h"

namespace app {

// The sound backend: plays the world's two channels (music and effects) on two mixer channels, with
// the volume and mute state the game sets on them.
class MixerSoundSink : public eng::SoundSink {
 public:
  // A sink playing clips from bank.
  explicit MixerSoundSink(const SoundBank& bank);

  void played(eng::ChannelId channel, const std::string& clip, float volume, bool muted, bool loop) override;
  void changed(eng::ChannelId channel, float volume, bool muted) override;
  void stopped(eng::ChannelId channel) override;

 private:
  static int channelOf(eng::ChannelId channel) { return channel == eng::ChannelId::Music ? 0 : 1; }
  static int levelOf(float volume, bool muted);

  const SoundBank& bank_;
};

}  // namespace app
