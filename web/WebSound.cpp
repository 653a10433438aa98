/*
 * Plays the game's sounds through Web Audio, with the state kept in Module.ludoSound on the page.
 * The game's play calls record what a channel wants, and update() renders clips and hands them
 * over one by one. Playback starts from whichever comes last, the request or the buffer. Before
 * unlock() has succeeded there is no audio context, so requests are only noted.
 */
#include "web/WebSound.h"

#include <emscripten.h>

#include <vector>

#include "frontend/Synth.h"

// The page side: one AudioContext, a gain per channel, one playing source per channel. A clip asked
// for before its buffer exists is kept and starts when the buffer comes.
// clang-format off
EM_JS(int, sound_unlock, (), {
  const AC = window.AudioContext || window.webkitAudioContext;
  if (!AC) return 0;
  const s = Module.ludoSound || (Module.ludoSound = {buffers: new Map(), channels: [{}, {}]});
  if (!s.ctx) {
    s.ctx = new AC();
    // The channels may already hold requests from sound_play, so they are given their gains here
    // and not replaced.
    for (const ch of s.channels) {
      ch.gain = s.ctx.createGain();
      ch.gain.connect(s.ctx.destination);
    }
  }
  if (s.ctx.state === 'suspended') s.ctx.resume();
  return 1;
});
// The samples are 16-bit with left and right in turn, so the byte address is halved and 2 * frames
// values are read. They are copied into the buffer before returning, which lets the caller free
// them. A channel can only be waiting for a name after sound_play, which also defines
// ludoSoundStart.
EM_JS(void, sound_clip, (const char* name, const short* samples, int frames, int rate), {
  const s = Module.ludoSound;
  if (!s || !s.ctx) return;
  const key = UTF8ToString(name);
  const buffer = s.ctx.createBuffer(2, frames, rate);
  const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * frames);
  const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
  for (let i = 0; i < frames; ++i) {
    // Dividing by 32768 maps the 16-bit range to -1..1: 16384 becomes 0.5 and -32768 becomes -1.
    left[i] = pcm[2 * i] / 32768;
    right[i] = pcm[2 * i + 1] / 32768;
  }
  s.buffers.set(key, buffer);
  s.channels.forEach((ch, index) => {
    if (ch.waiting === key) Module.ludoSoundStart(index);
  });
});
EM_JS(void, sound_play, (int channel, const char* name, float volume, int muted, int loop), {
  const s = Module.ludoSound || (Module.ludoSound = {buffers: new Map(), channels: [{}, {}]});
  const ch = s.channels[channel];
  ch.waiting = UTF8ToString(name);
  ch.loop = !!loop;
  ch.level = muted ? 0 : volume;
  if (!Module.ludoSoundStart) {
    // Kept on Module so that sound_clip can call it too. It stops the channel's current source and
    // makes a new one, since a Web Audio source can be started only once.
    Module.ludoSoundStart = (index) => {
      const s = Module.ludoSound, ch = s.channels[index];
      const buffer = s.buffers.get(ch.waiting);
      if (!s.ctx || !buffer) {
        // A looping clip stays in waiting and is tried again when its buffer arrives.
        if (!ch.loop) ch.waiting = null;  // an effect is not worth playing late
        return;
      }
      if (ch.source) ch.source.stop();
      ch.gain.gain.value = ch.level;
      ch.source = s.ctx.createBufferSource();
      ch.source.buffer = buffer;
      ch.source.loop = ch.loop;
      ch.source.connect(ch.gain);
      ch.source.start();
      if (!ch.loop) ch.waiting = null;
    };
  }
  Module.ludoSoundStart(channel);
});
// The level is recorded even without a gain, so a clip still waiting starts at the latest volume.
EM_JS(void, sound_level, (int channel, float volume, int muted), {
  const s = Module.ludoSound;
  if (!s) return;
  const ch = s.channels[channel];
  ch.level = muted ? 0 : volume;
  if (ch.gain) ch.gain.gain.value = ch.level;
});
// Clearing waiting matters as much as stopping the source: otherwise a clip whose buffer came
// later would start after the stop.
EM_JS(void, sound_stop, (int channel), {
  const s = Module.ludoSound;
  if (!s) return;
  const ch = s.channels[channel];
  ch.waiting = null;
  if (ch.source) ch.source.stop();
  ch.source = null;
});
// clang-format on

namespace web {

void WebSound::played(eng::ChannelId channel, const std::string& clip, float volume, bool muted, bool loop) {
  // The channel's number is the index into the page's two channels, so it must be 0 or 1.
  sound_play(static_cast<int>(channel), clip.c_str(), volume, muted ? 1 : 0, loop ? 1 : 0);
}

void WebSound::changed(eng::ChannelId channel, float volume, bool muted) {
  sound_level(static_cast<int>(channel), volume, muted ? 1 : 0);
}

void WebSound::stopped(eng::ChannelId channel) {
  sound_stop(static_cast<int>(channel));
}

void WebSound::unlock() {
  // Later gestures call the page again because the browser may have suspended the context, and
  // sound_unlock resumes it. Their result is not needed, as unlocked_ stays true after the first
  // success.
  if (!unlocked_)
    unlocked_ = sound_unlock() != 0;
  else
    sound_unlock();
}

void WebSound::update() {
  const auto& names = frontend::Synth::clipNames();
  if (!unlocked_ || made_ >= names.size()) return;
  // Only one clip is rendered per call, which spreads the work over many frames. The vector's size
  // counts both sides, so 88200 samples are 44100 frames.
  const std::string& name = names[made_++];
  const std::vector<int16_t> samples = frontend::Synth::render(name);
  sound_clip(name.c_str(), samples.data(), static_cast<int>(samples.size() / 2), frontend::Synth::kRate);
}

}  // namespace web
