#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/RecordingSoundSink.h"
#include "platform/ScriptedRandom.h"
#include "platform/World.h"

// A headless game for tests: a world with every scene registered, a temporary data folder, a
// scripted random source (seeded for whatever is not scripted) and a recording sound backend.
// Frames run at a fixed frame time; taps reach objects exactly as a player's tap would.
class Harness {
 public:
  // Boots a world; every match-wide value starts from its start value.
  explicit Harness(uint64_t seed = 1);
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;
  ~Harness();

  // The world.
  eng::World& world() { return *world_; }
  // The scripted random source.
  eng::ScriptedRandom& random() { return *random_; }
  // What was heard.
  eng::RecordingSoundSink& sound() { return sound_; }
  // The temporary data folder.
  const std::string& dataFolder() const { return folder_; }

  // The game restarts: the world is torn down and a new one boots on the same data folder, drawing
  // from seed (nothing is loaded yet).
  void restart(uint64_t seed);

  // Loads a scene at once.
  void load(const std::string& scene);
  // Runs one frame of dt seconds.
  void frame(double dt = kFrame);
  // Runs n frames.
  void frames(int n, double dt = kFrame);
  // Runs frames of dt until at least seconds have passed.
  void seconds(double seconds, double dt = kFrame);
  // Runs frames until done() holds or maxSeconds have passed; true if it held.
  template <class Pred>
  bool runUntil(Pred done, double maxSeconds, double dt = kFrame) {
    for (double t = 0; t <= maxSeconds + 1e-9; t += dt) {
      if (done()) return true;
      frame(dt);
    }
    return done();
  }

  // The object named name (shown or hidden), or null.
  eng::Object* find(const std::string& name) { return world_->find(name); }
  // Taps the object named name; false when it is missing, hidden or not interactable.
  bool tap(const std::string& name);
  // Taps obj.
  bool tap(eng::Object& obj) { return world_->input().tap(obj); }
  // Taps the field named name and types text into it.
  bool type(const std::string& name, const std::string& text);
  // True when a debug-log line contains text.
  bool logged(const std::string& text) const { return world_->log().contains(text); }

  static constexpr double kFrame = 1.0 / 60;

 private:
  std::string folder_;
  eng::ScriptedRandom* random_;
  eng::RecordingSoundSink sound_;
  std::unique_ptr<eng::World> world_;
};
