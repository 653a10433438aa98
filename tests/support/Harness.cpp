/*
 * Boots a game world on a fresh temporary folder, steps it by given frame times and routes taps
 * and text to its input. The world owns the random source and the harness only points at it, so a
 * restart replaces both together. The folder outlives each world and is deleted after the last
 * one.
 */
#include "Harness.h"

#include <cstdlib>
#include <filesystem>

#include "scenes/Scenes.h"

namespace {
std::string makeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ludo-test-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable buffer; on failure the name stays
  // empty and the destructor skips the removal.
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}
}  // namespace

Harness::Harness(uint64_t seed) : folder_(makeTempFolder()) {
  auto random = std::make_unique<eng::ScriptedRandom>(seed);
  random_ = random.get();
  world_ = std::make_unique<eng::World>(folder_, std::move(random));
  world_->setSoundSink(&sound_);
  Scenes::RegisterAll(*world_);
}

void Harness::restart(uint64_t seed) {
  world_->makeCurrent();
  world_.reset();
  auto random = std::make_unique<eng::ScriptedRandom>(seed);
  random_ = random.get();
  world_ = std::make_unique<eng::World>(folder_, std::move(random));
  world_->setSoundSink(&sound_);
  Scenes::RegisterAll(*world_);
}

Harness::~Harness() {
  world_.reset();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void Harness::load(const std::string& scene) { world_->loadSceneNow(scene); }

void Harness::frame(double dt) { world_->step(dt); }

void Harness::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

void Harness::seconds(double seconds, double dt) {
  double t = 0;
  // The slack absorbs rounding, so a sum that lands a hair below the target doesn't cost an extra
  // frame.
  while (t + 1e-9 < seconds) {
    frame(dt);
    t += dt;
  }
}

bool Harness::tap(const std::string& name) {
  eng::Object* o = find(name);
  return o && world_->input().tap(*o);
}

bool Harness::type(const std::string& name, const std::string& text) {
  if (!tap(name)) return false;
  return world_->input().type(text);
}
