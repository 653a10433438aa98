#include "app/SoundBank.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "frontend/Synth.h"

namespace app {

namespace {
constexpr int kMakingNice = 10;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The samples as a WAV file in memory, which the mixer converts to the device's format on loading.
std::vector<uint8_t> wavOf(const std::vector<int16_t>& samples) {
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::vector<uint8_t> out;
  out.reserve(44 + bytes);
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  put32(out, 36 + bytes);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put32(out, 16);
  put16(out, 1);
  put16(out, 2);
  put32(out, frontend::Synth::kRate);
  put32(out, frontend::Synth::kRate * 4);
  put16(out, 4);
  put16(out, 16);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put32(out, bytes);
  const size_t header = out.size();
  out.resize(header + bytes);
  std::memcpy(out.data() + header, samples.data(), bytes);
  return out;
}
}  // namespace

SoundBank::SoundBank(std::function<void()> made) : maker_([this, made] { make(made); }) {}

void SoundBank::make(const std::function<void()>& made) {
#ifdef __linux__
  // Behind the frame thread when the two share a core: the window's frames matter more than how soon
  // the sounds are ready.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kMakingNice);
#endif
  for (const std::string& name : frontend::Synth::clipNames()) {
    if (stop_.load(std::memory_order_relaxed)) return;
    std::vector<uint8_t> wav = wavOf(frontend::Synth::render(name));
    // Loading only converts the samples to the device's format; it does not touch what plays.
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1))
      chunks_[name] = chunk;
  }
  ready_.store(true, std::memory_order_release);
  if (made) made();
}

SoundBank::~SoundBank() {
  stop_.store(true, std::memory_order_relaxed);
  if (maker_.joinable()) maker_.join();
  for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
}

Mix_Chunk* SoundBank::find(const std::string& name) const {
  if (!ready()) return nullptr;
  auto it = chunks_.find(name);
  return it == chunks_.end() ? nullptr : it->second;
}

}  // namespace app
