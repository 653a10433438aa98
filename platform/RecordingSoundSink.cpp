/*
 * Logs each started clip and keeps the latest volume and mute state per channel; the effects
 * queries scan that log afresh on each call.
 */
#include "platform/RecordingSoundSink.h"

namespace eng {

void RecordingSoundSink::played(ChannelId channel, const std::string& clip, float volume, bool muted, bool) {
  plays_.push_back(Play{channel, clip, volume, muted});
  changed(channel, volume, muted);
}

// Also reached from played, so a start updates the state too. A channel other than Music lands in
// the effects pair.
void RecordingSoundSink::changed(ChannelId channel, float volume, bool muted) {
  if (channel == ChannelId::Music) {
    musicVolume_ = volume;
    musicMuted_ = muted;
  } else {
    effectsVolume_ = volume;
    effectsMuted_ = muted;
  }
}

std::vector<std::string> RecordingSoundSink::effects() const {
  std::vector<std::string> out;
  for (const auto& p : plays_)
    if (p.channel == ChannelId::Effects) out.push_back(p.clip);
  return out;
}

size_t RecordingSoundSink::effectCount(const std::string& clip) const {
  size_t n = 0;
  for (const auto& p : plays_)
    if (p.channel == ChannelId::Effects && p.clip == clip) ++n;
  return n;
}

}  // namespace eng
