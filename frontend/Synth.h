#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// Makes the game's sounds from nothing at start-up: short tone and noise envelopes for the effects
// ("click", "dice", "bite", "end", "fanfare", "six") and a gentle background tune ("music") that loops
// without a seam. Clips are 16-bit stereo at kRate samples per second, interleaved.
class Synth {
 public:
  static constexpr int kRate = 44100;

  // The names of every clip the synthesizer makes.
  static const std::vector<std::string>& clipNames();
  // The samples of clip name (left, right, left, ...); empty for an unknown name.
  static std::vector<int16_t> render(const std::string& name);

 private:
  using Mono = std::vector<float>;
  static void tone(Mono& out, double start, double length, double freq, double amp, double decay,
                   int harmonics);
  static void glide(Mono& out, double start, double length, double from, double to, double amp);
  static void noise(Mono& out, double start, double length, double amp, double decay, double smooth);
  static Mono click();
  static Mono dice();
  static Mono bite();
  static Mono end();
  static Mono fanfare();
  static Mono six();
  static Mono music();
  static std::vector<int16_t> toStereo(const Mono& mono, float peak);
};

}  // namespace frontend
