/*
 * Builds each clip from sine tones, gliding sines and filtered noise. render picks a recipe by
 * name; the recipe starts a mono buffer and has tone, glide and noise add into it, lengthening it
 * as needed, so parts may overlap and come in any order. toStereo then scales the sum to the
 * clip's peak, so amplitudes inside a recipe set only the balance between its parts.
 */
#include "frontend/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frontend {

namespace {
constexpr double kTau = 2 * std::numbers::pi;

// Note 69 is 440 Hz and 12 notes double the frequency, so 81 gives 880 Hz.
double midi(int note) {
  return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

size_t at(double seconds) {
  return static_cast<size_t>(std::max(0.0, seconds) * Synth::kRate);
}

// A small deterministic noise source, so every start-up makes the same sounds.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  float next() {
    // The unsigned state wraps at 32 bits by design. The upper 24 bits fit a float exactly and map
    // to -1 up to just below 1.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2 - 1;
  }

 private:
  uint32_t state_;
};
}  // namespace

const std::vector<std::string>& Synth::clipNames() {
  static const std::vector<std::string> names{"click", "dice", "bite", "end", "fanfare", "six", "music"};
  return names;
}

void Synth::tone(Mono& out, double start, double length, double freq, double amp, double decay,
                 int harmonics) {
  const size_t from = at(start), n = at(length);
  if (out.size() < from + n) out.resize(from + n, 0);
  // Short notes spend at most a quarter of their length on each ramp: at 0.05 s the attack stays
  // 0.008 s but the release drops to 0.0125 s.
  const double attack = std::min(0.008, length / 4), release = std::min(0.03, length / 4);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min({1.0, t / attack, (length - t) / release}) * std::exp(-t * decay);
    double v = 0;
    // Harmonic k is weakened by k squared, so the second has a quarter of the first's strength.
    for (int k = 1; k <= harmonics; ++k) v += std::sin(kTau * freq * k * t) / (k * k);
    out[from + i] += static_cast<float>(amp * env * v);
  }
}

void Synth::glide(Mono& out, double start, double length, double from, double to, double amp) {
  const size_t first = at(start), n = at(length);
  if (out.size() < first + n) out.resize(first + n, 0);
  double phase = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // The phase is summed sample by sample because sin(kTau * f(t) * t) would sweep twice as far:
    // 600 to 1800 Hz would end at 3000.
    phase += kTau * (from + (to - from) * t / length) / kRate;
    double env = std::min({1.0, t / 0.005, (length - t) / 0.03});
    out[first + i] += static_cast<float>(amp * env * std::sin(phase));
  }
}

void Synth::noise(Mono& out, double start, double length, double amp, double decay, double smooth) {
  const size_t from = at(start), n = at(length);
  // Seeding from position and length gives each dice hit its own noise, yet the same on every run.
  Noise source(static_cast<uint32_t>(from * 2654435761u + n));
  if (out.size() < from + n) out.resize(from + n, 0);
  float low = 0;
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // A one-pole low-pass: smooth 0 leaves the noise as it is, and values nearer 1 muffle it.
    low += static_cast<float>(1 - smooth) * (source.next() - low);
    // There is no attack ramp, so a hit starts sharply; only the last 4 ms fade to avoid a click.
    double env = std::min(1.0, (length - t) / 0.004) * std::exp(-t * decay);
    out[from + i] += static_cast<float>(amp * env * low);
  }
}

Synth::Mono Synth::click() {
  Mono m;
  tone(m, 0, 0.05, 1500, 0.7, 90, 2);
  noise(m, 0, 0.006, 0.4, 200, 0.2);
  return m;
}

Synth::Mono Synth::dice() {
  Mono m;
  const double hits[] = {0.0, 0.045, 0.11, 0.16, 0.235, 0.29, 0.36, 0.41, 0.47};
  for (size_t i = 0; i < std::size(hits); ++i) {
    // Each hit is 7% of the first one's loudness weaker, down to 0.44 for the ninth.
    double loud = 1.0 - 0.07 * static_cast<double>(i);
    noise(m, hits[i], 0.03, 0.9 * loud, 140, 0.35);
    tone(m, hits[i], 0.035, 850 + 170 * static_cast<double>(i % 4), 0.35 * loud, 120, 1);
  }
  return m;
}

Synth::Mono Synth::bite() {
  Mono m;
  noise(m, 0, 0.28, 0.5, 9, 0.6);
  glide(m, 0.02, 0.12, 220, 90, 0.8);
  glide(m, 0.17, 0.14, 200, 70, 0.8);
  return m;
}

Synth::Mono Synth::end() {
  Mono m;
  const int notes[] = {72, 76, 79, 84};
  // Notes start 0.11 s apart but last 0.5 s, so they ring together as a chord.
  for (int i = 0; i < 4; ++i) tone(m, 0.11 * i, 0.5, midi(notes[i]), 0.45, 5, 3);
  return m;
}

Synth::Mono Synth::fanfare() {
  Mono m;
  const int notes[] = {67, 72, 76, 79};
  const double lengths[] = {0.14, 0.14, 0.14, 0.6};
  double t = 0;
  for (int i = 0; i < 4; ++i) {
    tone(m, t, lengths[i], midi(notes[i]), 0.35, 1.5, 6);
    tone(m, t, lengths[i], midi(notes[i] - 12), 0.15, 1.5, 3);
    t += lengths[i] + 0.02;
  }
  return m;
}

Synth::Mono Synth::six() {
  Mono m;
  glide(m, 0, 0.2, 600, 1800, 0.45);
  tone(m, 0.18, 0.3, midi(96), 0.35, 9, 2);
  tone(m, 0.24, 0.25, midi(100), 0.25, 10, 2);
  return m;
}

// Eight bars at 100 beats a minute over C, A minor, F and G: a soft bass, a pad and a pentatonic tune.
// Every note ends inside the loop, so the loop's end runs into its start without a click.
Synth::Mono Synth::music() {
  const double beat = 0.6;
  const int bars = 8;
  // Sized up front to the full 19.2 s. The last notes stop at 19.14 s, and a buffer grown only by
  // tone would end there and make the loop come round early.
  Mono m(at(beat * 4 * bars), 0);
  const int roots[] = {48, 45, 41, 43};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int tune[] = {76, 74, 72, 74, 76, 79, 76, 0, 72, 74, 76, 72, 69, 72, 0, 0,
                      69, 72, 74, 72, 69, 67, 69, 0, 67, 69, 71, 74, 71, 67, 0, 0};
  for (int bar = 0; bar < bars; ++bar) {
    // Each chord holds for two bars while the tune repeats every four, so its second pass sounds
    // over the last two chords.
    const int c = bar / 2;
    const double start = bar * 4 * beat;
    tone(m, start, beat * 1.9, midi(roots[c]), 0.30, 1.2, 2);
    tone(m, start + 2 * beat, beat * 1.9, midi(roots[c] + 7), 0.22, 1.2, 2);
    for (int note : chords[c]) tone(m, start, beat * 3.9, midi(note), 0.05, 0.3, 1);
    for (int e = 0; e < 8; ++e) {
      int note = tune[(bar % 4) * 8 + e];
      // A zero in the tune is a rest of half a beat.
      if (note) tone(m, start + e * beat / 2, beat * 0.45, midi(note), 0.13, 3, 2);
    }
  }
  return m;
}

std::vector<int16_t> Synth::toStereo(const Mono& mono, float peak) {
  // The tiny floor keeps a silent or empty clip from dividing by zero.
  float loudest = 1e-6f;
  for (float v : mono) loudest = std::max(loudest, std::fabs(v));
  const float gain = peak / loudest * 32767;
  std::vector<int16_t> out;
  out.reserve(mono.size() * 2);
  for (float v : mono) {
    auto s = static_cast<int16_t>(std::clamp(v * gain, -32767.0f, 32767.0f));
    out.push_back(s);
    out.push_back(s);
  }
  return out;
}

std::vector<int16_t> Synth::render(const std::string& name) {
  if (name == "click") return toStereo(click(), 0.6f);
  if (name == "dice") return toStereo(dice(), 0.7f);
  if (name == "bite") return toStereo(bite(), 0.75f);
  if (name == "end") return toStereo(end(), 0.6f);
  if (name == "fanfare") return toStereo(fanfare(), 0.65f);
  if (name == "six") return toStereo(six(), 0.6f);
  if (name == "music") return toStereo(music(), 0.35f);
  return {};
}

}  // namespace frontend
