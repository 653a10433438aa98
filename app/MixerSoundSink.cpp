#include "app/MixerSoundSink.h"

#include <algorithm>
#include <cmath>

namespace app {

MixerSoundSink::MixerSoundSink(const SoundBank& bank) : bank_(bank) {
  Mix_AllocateChannels(2);
  Mix_ReserveChannels(2);
}

int MixerSoundSink::levelOf(float volume, bool muted) {
  return muted ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerSoundSink::played(eng::ChannelId channel, const std::string& clip, float volume, bool muted,
                            bool loop) {
  const int ch = channelOf(channel);
  Mix_HaltChannel(ch);
  Mix_Volume(ch, levelOf(volume, muted));
  if (Mix_Chunk* chunk = bank_.find(clip)) Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
}

void MixerSoundSink::changed(eng::ChannelId channel, float volume, bool muted) {
  Mix_Volume(channelOf(channel), levelOf(volume, muted));
}

void MixerSoundSink::stopped(eng::ChannelId channel) {
  Mix_HaltChannel(channelOf(channel));
}

}  // namespace app
