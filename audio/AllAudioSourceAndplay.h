#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class Object;
class SoundChannel;
}  // namespace eng

// The game's music and sound effects: effects are asked for by name ("Btn", "end", "Bite", "Dice",
// "Loose", "six"; any other name gives the click) and play one at a time on the effects channel;
// the music channel is only muted and unmuted; one switch turns all sound off or on.
class AllAudioSourceAndplay : public eng::ComponentOf<AllAudioSourceAndplay> {
 public:
  void Awake() override;

  // Plays the effect named music (nothing while sound is switched off).
  void playSfx(const std::string& music);
  // Sets volume and mute of the music channel (type "Music") or else of the effects channel.
  void MusicControl(const std::string& type, float vol, bool off);
  // The sound switch: ico is the object that shows sound is off.
  void TurnOnOf(eng::Object& ico);
  // The clip that the effect name selects.
  const std::string& ClipFor(const std::string& music) const;

  std::string BtnClick = "click";
  std::string End = "end";
  std::string SnakeBite = "bite";
  std::string DiceRoll = "dice";
  std::string Loose = "fanfare";
  std::string sixOut = "six";
  std::string MusicClip = "music";
  eng::SoundChannel* BackGroundMusic = nullptr;
  eng::SoundChannel* GeneralSfx = nullptr;

  static eng::CompRef<AllAudioSourceAndplay>& instance();
  static bool& musicOn();
};
