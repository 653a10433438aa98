/*
 * Updates a channel's stored state before telling the sink, so the report carries the new values
 * and the state stays right even with no sink set.
 */
#include "platform/SoundChannel.h"

#include <algorithm>

namespace eng {

void SoundChannel::play() {
  playing_ = true;
  if (sink_) sink_->played(id_, clip_, volume_, muted_, loop_);
}

void SoundChannel::stop() {
  playing_ = false;
  if (sink_) sink_->stopped(id_);
}

void SoundChannel::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (sink_) sink_->changed(id_, volume_, muted_);
}

void SoundChannel::setMuted(bool muted) {
  muted_ = muted;
  if (sink_) sink_->changed(id_, volume_, muted_);
}

}  // namespace eng
