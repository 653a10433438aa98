#pragma once

#include <string>

namespace eng {

// The two sound channels.
enum class ChannelId { Music, Effects };

// Where sound goes: the front-end's sound backend (or a recorder in tests). Each call reports the
// channel's full state at that moment.
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // The channel starts clip from the beginning (stopping what it played).
  virtual void played(ChannelId channel, const std::string& clip, float volume, bool muted, bool loop) = 0;
  // The channel's volume or mute state changed.
  virtual void changed(ChannelId channel, float volume, bool muted) = 0;
  // The channel stopped.
  virtual void stopped(ChannelId channel) = 0;
};

}  // namespace eng
