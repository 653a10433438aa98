#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/AudioOutput.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"

namespace {

// The sound backend on SDL's dummy audio device: the world's two channels reach two mixer channels
// with their clips, loop, volume and mute.
TEST(Sound, PlaysTheWorldsChannelsWithTheirVolumeAndMute) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string why;
  std::unique_ptr<app::AudioOutput> audio = app::AudioOutput::open(why);
  ASSERT_TRUE(audio) << why;
  {
    eng::World world("", std::make_unique<eng::SeededRandom>(1));
    world.setSoundSink(&audio->sink());
    world.music().setClip("music");
    world.music().setLoop(true);
    world.music().play();
    world.effects().setClip("dice");
    world.effects().play();
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_Playing(1), 1);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);

    world.music().setMuted(true);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    world.music().setMuted(false);
    world.music().setVolume(0.5f);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME / 2);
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

}  // namespace
