#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/MixerSoundSink.h"
#include "app/SoundBank.h"

namespace app {

// The sound output: the sink that plays the world's channels, the audio device, and the synthesized
// clips. The sink exists from the start and keeps what the game asks of it; the device opens and the
// clips are made later, once the window shows its first frame, so neither delays it.
class AudioOutput {
 public:
  // Samples per channel the device asks for at a time (about 46 ms): the mixing thread wakes about
  // 22 times a second.
  static constexpr int kBufferSamples = 2048;

  // An output without a device yet: the sink keeps the channels' state, silently.
  AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput();

  // Opens the device and starts making the clips; made is called, on the making thread, once they
  // are ready (so that a caller can wake its loop to hand them over). False with why set when no
  // device opens; the sink then stays silent.
  bool open(std::string& why, std::function<void()> made = {});
  // Hands the clips to the sink once they are ready; true from then on.
  bool update();

  // The sink to hand to the world.
  eng::SoundSink& sink() { return sink_; }

 private:
  MixerSoundSink sink_;
  std::unique_ptr<SoundBank> bank_;
  bool opened_ = false;
  bool playing_ = false;
};

}  // namespace app
