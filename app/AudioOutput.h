#pragma once

#include <memory>
#include <string>

#include "app/MixerSoundSink.h"
#include "app/SoundBank.h"

namespace app {

// The opened audio device with the synthesized clips and the sink that plays the world's channels.
class AudioOutput {
 public:
  // Opens the device and makes the clips; null with why set when no device opens.
  static std::unique_ptr<AudioOutput> open(std::string& why);
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;
  ~AudioOutput();

  // The sink to hand to the world.
  eng::SoundSink& sink() { return *sink_; }

 private:
  AudioOutput() = default;

  std::unique_ptr<SoundBank> bank_;
  std::unique_ptr<MixerSoundSink> sink_;
};

}  // namespace app
