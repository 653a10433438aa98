/*
 * Remembers the latest request for each channel and hands it to SDL_mixer once a bank is there.
 * Until then calls change the stored state alone, and clipsArrived catches up from it.
 */
#include "app/MixerSoundSink.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

MixerSoundSink::MixerSoundSink(std::function<uint64_t()> nowMs) : nowMs_(std::move(nowMs)) {}

// A volume of 0.5 gives half of MIX_MAX_VOLUME. Muting leaves the stored volume untouched.
int MixerSoundSink::levelOf(float volume, bool muted) {
  return muted ? 0 : static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerSoundSink::clipsArrived(const SoundBank& bank) {
  if (bank_) return;
  // The bank is kept by pointer and must outlive the sink; a second one is ignored.
  bank_ = &bank;
  Mix_AllocateChannels(2);
  Mix_ReserveChannels(2);
  for (int ch = 0; ch < 2; ++ch) {
    Channel& c = channels_[ch];
    Mix_Volume(ch, levelOf(c.volume, c.muted));
    if (c.playing && c.loop) {
      start(ch);
    } else {
      c.playing = false;
    }
  }
}

void MixerSoundSink::start(int ch) {
  Channel& c = channels_[ch];
  c.startedMs = nowMs_();
  // Halting comes before the lookup, so a clip the bank lacks leaves silence instead of the old
  // sound.
  Mix_HaltChannel(ch);
  if (Mix_Chunk* chunk = bank_->find(c.clip)) Mix_PlayChannel(ch, chunk, c.loop ? -1 : 0);
}

void MixerSoundSink::played(eng::ChannelId channel, const std::string& clip, float volume, bool muted,
                            bool loop) {
  const int ch = channelOf(channel);
  Channel& c = channels_[ch];
  // Worked out before the fields below are overwritten. An effect started at 1000 ms plays on when
  // asked again at 1016 but restarts at 1070, and since playing on leaves startedMs alone, the
  // time always counts from the real start.
  const bool again = channel == eng::ChannelId::Effects && c.playing && c.clip == clip && c.loop == loop &&
                     bank_ && Mix_Playing(ch) && nowMs_() - c.startedMs < kOneClickMs;
  c.clip = clip;
  c.volume = volume;
  c.muted = muted;
  c.loop = loop;
  c.playing = true;
  if (!bank_) return;
  Mix_Volume(ch, levelOf(volume, muted));
  if (!again) start(ch);
}

void MixerSoundSink::changed(eng::ChannelId channel, float volume, bool muted) {
  const int ch = channelOf(channel);
  channels_[ch].volume = volume;
  channels_[ch].muted = muted;
  if (bank_) Mix_Volume(ch, levelOf(volume, muted));
}

void MixerSoundSink::stopped(eng::ChannelId channel) {
  const int ch = channelOf(channel);
  // Cleared even without a bank, so music stopped early does not begin when the clips arrive.
  channels_[ch].playing = false;
  if (bank_) Mix_HaltChannel(ch);
}

}  // namespace app
