#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/SoundBank.h"
#include "platform/SoundSink.h"

namespace app {

// The sound backend: plays the world's two channels (music and effects) on two mixer channels, with
// the volume and mute state the game sets on them. It keeps each channel's state from the start, so
// the music the game starts before the clips exist begins once they arrive. An effect asked for again
// while it is still in its first few tens of milliseconds plays on instead of starting over: a walk
// asks for its click at every frame of a step, and restarting the clip each time would make a buzz
// of it. Other effects cut each other as they come.
class MixerSoundSink : public eng::SoundSink {
 public:
  // How long after its start a repeated request leaves an effect playing, in milliseconds.
  static constexpr uint64_t kOneClickMs = 70;

  // A sink that stays silent until clipsArrived; nowMs tells real time in milliseconds.
  explicit MixerSoundSink(std::function<uint64_t()> nowMs = SDL_GetTicks64);

  // Plays clips from bank from now on (the device must be open) and starts the looping clip a
  // channel was asked to play before; effects asked for meanwhile are past and stay silent.
  void clipsArrived(const SoundBank& bank);

  void played(eng::ChannelId channel, const std::string& clip, float volume, bool muted, bool loop) override;
  void changed(eng::ChannelId channel, float volume, bool muted) override;
  void stopped(eng::ChannelId channel) override;

 private:
  // What the game last asked of one channel.
  struct Channel {
    std::string clip;
    float volume = 1;
    bool muted = false;
    bool loop = false;
    bool playing = false;
    uint64_t startedMs = 0;
  };
  static int channelOf(eng::ChannelId channel) { return channel == eng::ChannelId::Music ? 0 : 1; }
  static int levelOf(float volume, bool muted);
  void start(int ch);

  std::function<uint64_t()> nowMs_;
  const SoundBank* bank_ = nullptr;
  Channel channels_[2];
};

}  // namespace app
