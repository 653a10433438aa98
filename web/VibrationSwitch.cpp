/*
 * Gives the boards a vibration switch and plays the vibrations. start() reads the setting, then
 * update() runs after each game frame and stores where the switch stands; draw() and tap() rely on
 * that stored place.
 */
#include "web/VibrationSwitch.h"

#include <emscripten.h>

#include <cmath>

#include "frontend/Pen.h"
#include "platform/World.h"

// clang-format off
EM_JS(int, vibration_able, (), {
  return typeof navigator.vibrate === 'function' ? 1 : 0;
});
// Anything but a stored 'off' counts as on, including no entry or a storage that throws.
EM_JS(int, vibration_kept, (), {
  try { return localStorage.getItem('ludo-vibration') === 'off' ? 0 : 1; } catch (e) { return 1; }
});
EM_JS(void, vibration_keep, (int on), {
  try { localStorage.setItem('ludo-vibration', on ? 'on' : 'off'); } catch (e) {}
});
// A win plays 90 ms, a pause of 60 and then 160; another cue plays 60 ms.
EM_JS(void, vibration_play, (int win), {
  try { navigator.vibrate(win ? [90, 60, 160] : 60); } catch (e) {}
});
// clang-format on

namespace web {

namespace {
// Beside the leave control, in the top bar's free place left of the turn text.
constexpr float kBesideLeave = 88;
}  // namespace

void VibrationSwitch::start() {
  able_ = vibration_able() != 0;
  on_ = vibration_kept() != 0;
}

bool VibrationSwitch::place(eng::World& w, frontend::PaintPoint& at) {
  const eng::Object* leave = w.find("LeaveButton");
  const eng::Object* sound = w.find("SoundButton");
  const eng::Object* results = w.find("WinnerPanel");
  if (!leave || !sound || !leave->activeInHierarchy() || !sound->activeInHierarchy()) return false;
  // Not over a paused board's warning, the result panel or a fade.
  if (w.timeScale() <= 0 || (results && results->activeInHierarchy()) || w.transition().alpha() > 0)
    return false;
  const eng::Vec3 p = leave->worldPosition();
  at = {p.x + kBesideLeave, p.y};
  return true;
}

bool VibrationSwitch::update(eng::World& w) {
  // Looked up even while vibration is off, so the cues keep following the game.
  const frontend::FeelCues::Cue cue = cues_.look(w);
  if (able_ && on_ && cue != frontend::FeelCues::Cue::None)
    vibration_play(cue == frontend::FeelCues::Cue::Win);
  frontend::PaintPoint at;
  const bool shown = able_ && place(w, at);
  const bool changed = shown != shown_ || (shown && (at.x != at_.x || at.y != at_.y));
  shown_ = shown;
  at_ = at;
  return changed;
}

void VibrationSwitch::draw(frontend::Painter& painter, frontend::ArtBook& art) const {
  if (!shown_) return;
  // Each state has its own key, since the painter keeps one picture per key.
  const uint64_t key = on_ ? 0x7669627261746531ull : 0x7669627261746530ull;
  const float box = kSize + 24;
  painter.drawSprite(key, {at_.x, at_.y, box, box}, [&] {
    frontend::Pen pen(painter, at_);
    art.draw("button/vibrate", pen, frontend::ArtContext{kSize, kSize, {255, 255, 255, 255}, 0});
    if (!on_) art.draw("icon/sound-off", pen, frontend::ArtContext{kSize, kSize, {255, 255, 255, 255}, 0});
  });
}

bool VibrationSwitch::tap(frontend::PaintPoint p) {
  // Hits reach kSize / 2, 32 units, from the centre; the margin of the drawn box does not count.
  if (!shown_ || std::fabs(p.x - at_.x) > kSize / 2 || std::fabs(p.y - at_.y) > kSize / 2) return false;
  on_ = !on_;
  vibration_keep(on_ ? 1 : 0);
  return true;
}

}  // namespace web
