/*
 * Checks which clips reach the harness's sound record and how the effects and music channels stand
 * after calls to AllAudioSourceAndplay. The fixture loads the Splash scene, takes the shared
 * instance that is there afterwards and clears the record, so a test sees only the effects it
 * asked for itself. Effects are judged after playSfx, by the record or by the channel's current
 * clip.
 */
#include <gtest/gtest.h>

#include "../support/Harness.h"
#include "audio/AllAudioSourceAndplay.h"

namespace {

struct AudioFixture : ::testing::Test {
  Harness h;
  AllAudioSourceAndplay* audio = nullptr;
  void SetUp() override {
    h.load("Splash");
    audio = AllAudioSourceAndplay::instance().get();
    ASSERT_NE(audio, nullptr);
    h.sound().clear();
  }
};

TEST_F(AudioFixture, EachEffectNameSelectsItsClipAndAnyOtherNameTheClick) {
  struct Case {
    const char* name;
    std::string clip;
  };
  // Names are matched with their case: "Dice" gives the roll, but "dice" falls through to the
  // click, as the empty name does.
  const Case cases[] = {{"Btn", audio->BtnClick},  {"end", audio->End},     {"Bite", audio->SnakeBite},
                        {"Dice", audio->DiceRoll}, {"Loose", audio->Loose}, {"six", audio->sixOut},
                        {"btn", audio->BtnClick},  {"dice", audio->BtnClick}, {"", audio->BtnClick}};
  for (const Case& c : cases) {
    audio->playSfx(c.name);
    ASSERT_FALSE(h.sound().effects().empty());
    EXPECT_EQ(h.sound().effects().back(), c.clip) << c.name;
  }
  // Without this the table would also pass if the roll and the click were one and the same clip.
  EXPECT_NE(audio->DiceRoll, audio->BtnClick);
}

TEST_F(AudioFixture, TheLaterOfTwoEffectsInOneFrameIsTheOneHeard) {
  audio->playSfx("Dice");
  audio->playSfx("Bite");
  EXPECT_EQ(h.world().effects().clip(), audio->SnakeBite);
  EXPECT_TRUE(h.world().effects().playing());
}

TEST_F(AudioFixture, MusicControlSetsTheChannelItNames) {
  audio->MusicControl("Sfx", 0.5f, false);
  EXPECT_FLOAT_EQ(h.world().effects().volume(), 0.5f);
  EXPECT_FALSE(h.world().effects().muted());
  audio->MusicControl("Music", 1, true);
  EXPECT_TRUE(h.world().music().muted());
  EXPECT_TRUE(h.sound().muted(eng::ChannelId::Music));
}

TEST_F(AudioFixture, SoundSwitchSilencesEffectsAndMutesMusicThenBringsMusicBack) {
  eng::Object& icon = h.world().create("SoundOffIcon");
  icon.setActive(false);
  audio->TurnOnOf(icon);
  EXPECT_FALSE(AllAudioSourceAndplay::musicOn());
  EXPECT_TRUE(icon.activeSelf());
  EXPECT_TRUE(h.world().music().muted());
  audio->playSfx("Dice");
  EXPECT_TRUE(h.sound().effects().empty()) << "no effect while sound is off";
  audio->MusicControl("Music", 1, true);  // a board mutes its music at load
  audio->TurnOnOf(icon);
  EXPECT_TRUE(AllAudioSourceAndplay::musicOn());
  EXPECT_FALSE(icon.activeSelf());
  EXPECT_FALSE(h.world().music().muted());
  audio->playSfx("Dice");
  // Exactly one: the effect asked for while sound was off was dropped, not held back until the
  // switch.
  EXPECT_EQ(h.sound().effectCount(audio->DiceRoll), 1u);
}

TEST_F(AudioFixture, TheBackgroundTrackLoopsOnTheMusicChannel) {
  EXPECT_TRUE(h.world().music().playing());
  EXPECT_TRUE(h.world().music().loop());
  EXPECT_EQ(h.world().music().clip(), audio->MusicClip);
}

}  // namespace
