#pragma once

#include <string>

#include "platform/SoundSink.h"

namespace eng {

// One sound channel (music or effects): a clip, play, stop, volume and mute; it tells the sink.
class SoundChannel {
 public:
  explicit SoundChannel(ChannelId id) : id_(id) {}
  // Sets where the channel's sound goes (null: silent).
  void setSink(SoundSink* sink) { sink_ = sink; }
  // Puts clip on the channel (not yet playing).
  void setClip(const std::string& clip) {
    if (clip_ != clip) clip_ = clip;  // the same clip again (a walk's steps) copies nothing
  }
  // Starts the clip from its beginning, stopping whatever played.
  void play();
  // Stops playing.
  void stop();
  // Sets the volume (0 to 1).
  void setVolume(float volume);
  // Mutes or unmutes.
  void setMuted(bool muted);
  // Makes the clip loop.
  void setLoop(bool loop) { loop_ = loop; }

  // The channel's id.
  ChannelId id() const { return id_; }
  // The clip on the channel.
  const std::string& clip() const { return clip_; }
  // The volume.
  float volume() const { return volume_; }
  // True when muted.
  bool muted() const { return muted_; }
  // True after play until stop.
  bool playing() const { return playing_; }
  // True when the clip loops.
  bool loop() const { return loop_; }

 private:
  ChannelId id_;
  SoundSink* sink_ = nullptr;
  std::string clip_;
  float volume_ = 1;
  bool muted_ = false;
  bool playing_ = false;
  bool loop_ = false;
};

}  // namespace eng
