#include "audio/AllAudioSourceAndplay.h"

#include <string_view>

#include "match/MatchContext.h"
#include "platform/World.h"

eng::CompRef<AllAudioSourceAndplay>& AllAudioSourceAndplay::instance() {
  return MatchContext::Current().audio.instance;
}
bool& AllAudioSourceAndplay::musicOn() {
  return MatchContext::Current().audio.musicOn;
}

void AllAudioSourceAndplay::Awake() {
  instance() = this;
  eng::World& w = world();
  if (!BackGroundMusic) BackGroundMusic = &w.music();
  if (!GeneralSfx) GeneralSfx = &w.effects();
  // The background track loops from the scene's start; only its volume and mute change later.
  if (BackGroundMusic->clip() != MusicClip || !BackGroundMusic->playing()) {
    BackGroundMusic->setClip(MusicClip);
    BackGroundMusic->setLoop(true);
    BackGroundMusic->play();
  }
}

const std::string& AllAudioSourceAndplay::ClipFor(const std::string& music) const {
  // Asked at every frame of a walk: the names are told apart by their length first.
  const std::string_view name = music;
  switch (name.size()) {
    case 3:
      if (name == "end") return End;
      if (name == "six") return sixOut;
      break;
    case 4:
      if (name == "Bite") return SnakeBite;
      if (name == "Dice") return DiceRoll;
      break;
    case 5:
      if (name == "Loose") return Loose;
      break;
    default:
      break;
  }
  return BtnClick;
}

void AllAudioSourceAndplay::playSfx(const std::string& music) {
  // A board rebuilt after a restart replays the match's past in silence.
  if (!musicOn() || !GeneralSfx || MatchContext::Current().multiPlayer.rebuilding) return;
  GeneralSfx->setClip(ClipFor(music));
  GeneralSfx->play();
}

void AllAudioSourceAndplay::MusicControl(const std::string& type, float vol, bool off) {
  eng::SoundChannel* channel = type == "Music" ? BackGroundMusic : GeneralSfx;
  if (!channel) return;
  channel->setVolume(vol);
  channel->setMuted(off);
}

void AllAudioSourceAndplay::TurnOnOf(eng::Object& ico) {
  if (ico.activeSelf()) {
    musicOn() = true;
    ico.setActive(false);
    if (BackGroundMusic) BackGroundMusic->setMuted(false);
  } else {
    musicOn() = false;
    ico.setActive(true);
    if (BackGroundMusic) BackGroundMusic->setMuted(true);
  }
}
