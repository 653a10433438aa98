#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/AudioOutput.h"
#include "app/MixerSoundSink.h"
#include "app/SoundBank.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"

namespace {

// Waits (a bounded while) until ready says yes.
template <typename Ready>
bool waitFor(Ready ready) {
  for (int i = 0; i < 1000; ++i) {
    if (ready()) return true;
    SDL_Delay(5);
  }
  return ready();
}

// The sound backend on SDL's dummy audio device: the world's two channels reach two mixer channels
// with their clips, loop, volume and mute. The game starts its music before the device opens; the
// music begins once the clips are made, while an effect asked for meanwhile is not played late.
TEST(Sound, PlaysTheWorldsChannelsWithTheirVolumeAndMute) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto audio = std::make_unique<app::AudioOutput>();
  {
    eng::World world("", std::make_unique<eng::SeededRandom>(1));
    world.setSoundSink(&audio->sink());
    world.music().setClip("music");
    world.music().setLoop(true);
    world.music().setVolume(0.5f);
    world.music().play();
    world.effects().setClip("dice");
    world.effects().play();

    std::string why;
    bool made = false;
    ASSERT_TRUE(audio->open(why, [&made] { made = true; })) << why;
    ASSERT_TRUE(waitFor([&] { return audio->update(); })) << "the clips were never made";
    EXPECT_TRUE(made);
    EXPECT_EQ(Mix_Playing(0), 1) << "the music asked for before the clips begins with them";
    EXPECT_EQ(Mix_Playing(1), 0) << "an effect asked for before the clips is not played late";
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);

    world.effects().play();
    EXPECT_EQ(Mix_Playing(1), 1);
    world.music().setMuted(true);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    world.music().setMuted(false);
    world.music().setVolume(1);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    world.effects().setVolume(0.25f);
    EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME / 4);

    world.effects().stop();
    EXPECT_EQ(Mix_Playing(1), 0);
    EXPECT_EQ(Mix_Playing(0), 1) << "the music goes on";
    world.setSoundSink(nullptr);
  }
  audio.reset();
  SDL_Quit();
}

int halts = 0;
void countHalt(int channel) {
  if (channel == 1) ++halts;
}

// A walk asks for its click at every frame: a request for the same effect in its first tens of
// milliseconds leaves it playing, one made later starts it over, and a different effect cuts it at
// once. Each start over halts the channel first, which the mixer reports.
TEST(Sound, AClickAskedForAgainAtOnceSoundsOnceWhileOtherEffectsCutIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, app::AudioOutput::kBufferSamples), 0) << Mix_GetError();
  {
    app::SoundBank bank;
    ASSERT_TRUE(waitFor([&] { return bank.ready(); }));
    uint64_t now = 1000;
    app::MixerSoundSink sink([&now] { return now; });
    sink.clipsArrived(bank);
    halts = 0;
    Mix_ChannelFinished(countHalt);
    const auto effect = eng::ChannelId::Effects;

    sink.played(effect, "click", 1, false, false);
    EXPECT_EQ(Mix_Playing(1), 1);
    for (int frame = 1; frame * 16 < static_cast<int>(app::MixerSoundSink::kOneClickMs); ++frame) {
      now += 16;
      sink.played(effect, "click", 1, false, false);
    }
    EXPECT_EQ(halts, 0) << "the click started over within its first tens of milliseconds";
    EXPECT_EQ(Mix_Playing(1), 1);

    now = 1000 + app::MixerSoundSink::kOneClickMs;
    sink.played(effect, "click", 1, false, false);
    EXPECT_EQ(halts, 1) << "a click asked for once the first is past its start is a new step";

    now += 10;
    sink.played(effect, "dice", 1, false, false);
    EXPECT_EQ(halts, 2) << "another effect cuts the click at once";
    now += 10;
    sink.played(effect, "click", 1, false, false);
    EXPECT_EQ(halts, 3) << "and the click cuts it back";
    EXPECT_EQ(Mix_Playing(1), 1);
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
  }
  Mix_CloseAudio();
  SDL_Quit();
}

}  // namespace
