/*
 * Runs the game for the page: input and size changes come in, frame() steps the world and draws
 * it, and a few queries report what is on screen. Input that may alter the picture sets redraw_,
 * which makes the next frame() draw even when the game is idle. Changes to what lies over the
 * scene also invalidate drawer_, so the whole frame is painted again. Positions pass through box_
 * both ways, from canvas pixels to reference units for taps and back for the queries.
 */
#include "web/WebApp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/OnlineClient.h"
#include "frontend/Palette.h"
#include "match/MatchContext.h"
#include "platform/Object.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"
#include "web/PageState.h"

namespace web {

namespace {
// The longest frame time the game sees, so that a tab coming back from the background does not make
// things on the move jump.
constexpr double kLongestFrame = 0.1;
}  // namespace

WebApp::WebApp(const std::string& dataFolder, uint64_t seed, const std::string& server)
    : world_(std::make_unique<eng::World>(dataFolder, std::make_unique<eng::SeededRandom>(seed))) {
  art_.setLog(&world_->log());
  std::string error;
  // A failed attach is only logged, and the game starts all the same.
  if (!frontend::OnlineClient::attach(*world_, server, error))
    world_->log().write("online: no server at \"" + server + "\": " + error);
  world_->setSoundSink(&sound_);
  Scenes::RegisterAll(*world_);
  world_->loadSceneNow("Splash");
  vibration_.start();
}

WebApp::~WebApp() {
  // world_ is declared first and would be destroyed last, after the sound_ it holds as its sink;
  // resetting it here ends it while the other members still live.
  world_.reset();
}

void WebApp::frame(double now) {
  // The first frame has no predecessor and counts as 0 seconds, as does a clock that went
  // backwards.
  const double wall = last_ < 0 ? 0 : std::max((now - last_) / 1000, 0.0);
  last_ = now;
  sound_.update();
  // After a gap of 5000 ms at speed 2 the game gets 0.1 * 2 = 0.2 seconds of its own time, and the
  // real 5 beside it.
  world_->step(std::min(wall, kLongestFrame) * speed_, wall);
  // What is drawn over the scene changes only now and then; the frame after is drawn whole.
  if (vibration_.update(*world_)) redraw_ = true, drawer_.invalidate();
  const bool note = network_.shows(*world_);
  if (note != noteShown_) noteShown_ = note, redraw_ = true, drawer_.invalidate();
  if (activity_.idleTime(*world_) > 0 && !redraw_) return;
  redraw_ = false;
  drawer_.draw(*world_, painter_, world_->time(), [this, note] {
    vibration_.draw(painter_, art_);
    if (note) NetworkNote::draw(painter_);
  });
}

void WebApp::resize(int width, int height, frontend::Letterbox::Insets insets) {
  // At least one pixel each way, so a canvas without size still gives the letterbox something to
  // fit.
  box_.fit(std::max(width, 1), std::max(height, 1), insets);
  painter_.forgetLayer();
  drawer_.invalidate();
  redraw_ = true;
}

void WebApp::setOnline(bool online) {
  network_.setOnline(online);
  redraw_ = true;
}

void WebApp::pointerDown(float x, float y) {
  const frontend::PaintPoint p = box_.toReference(x, y);
  redraw_ = true;
  if (std::fabs(p.x) > frontend::Letterbox::kWidth / 2 || std::fabs(p.y) > frontend::Letterbox::kHeight / 2)
    return;
  // The switch comes before the game, so a tap on it does not also reach an object beneath.
  if (vibration_.tap(p)) {
    drawer_.invalidate();
    return;
  }
  world_->input().tapAt({p.x, p.y, 0});
}

void WebApp::type(const std::string& text) {
  world_->input().type(text);
  redraw_ = true;
}

void WebApp::setSpeed(float scale) {
  speed_ = scale > 0 ? scale : 1;
}

void WebApp::backspace() {
  world_->input().backspace();
  redraw_ = true;
}

void WebApp::setInvite(const std::string& base, const std::string& room) {
  MatchContext& match = MatchContext::Of(*world_);
  match.multiPlayer.inviteBase = base;
  match.multiPlayer.joinByInvite = room;
}

void WebApp::endTyping(bool submit) {
  if (submit)
    world_->input().submit();
  else
    world_->input().clearFocus();
  redraw_ = true;
}

bool WebApp::wantsText() {
  return world_->input().focused() != nullptr;
}

void WebApp::unlockSound() {
  sound_.unlock();
}

// Looks up the first name in the whole world and each further name among the children of the
// object found before; one miss ends the search with null.
eng::Object* WebApp::at(const std::string& path) const {
  eng::Object* o = nullptr;
  size_t from = 0;
  while (from <= path.size()) {
    const size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    o = o ? o->findChild(name) : world_->find(name);
    if (!o) return nullptr;
    from = slash + 1;
  }
  return o;
}

bool WebApp::locate(const std::string& path, float& x, float& y) {
  const eng::Object* o = at(path);
  if (!o || !o->activeInHierarchy()) return false;
  const eng::Vec3 p = o->worldPosition();
  x = box_.pixelX(p.x);
  y = box_.pixelY(p.y);
  return true;
}

std::string WebApp::textOf(const std::string& path) {
  const eng::Object* o = at(path);
  if (!o) return "";
  // A field's typed text goes before any text of the object itself.
  if (o->input) return o->input->text;
  return o->text ? o->text->text : "";
}

std::string WebApp::state() const {
  return PageState::Describe(*world_);
}

bool WebApp::vibrationSwitchAt(float& x, float& y) const {
  frontend::PaintPoint at;
  if (!vibration_.shown(at)) return false;
  x = box_.pixelX(at.x);
  y = box_.pixelY(at.y);
  return true;
}

std::string WebApp::tappables() const {
  std::string out = "[";
  const auto add = [&](const std::string& name, float cx, float cy, float w, float h) {
    if (out.size() > 1) out += ',';
    std::string quoted;
    for (char c : name) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    // The box is given by its top left corner, which is cy + h / 2 because reference y grows
    // upwards.
    out += "{\"name\":\"" + quoted + "\",\"x\":" + std::to_string(box_.pixelX(cx - w / 2)) +
           ",\"y\":" + std::to_string(box_.pixelY(cy + h / 2)) +
           ",\"w\":" + std::to_string(w * box_.scale()) + ",\"h\":" + std::to_string(h * box_.scale()) + "}";
  };
  std::vector<const eng::Object*> stack;
  for (const eng::Object* root : world_->roots()) stack.push_back(root);
  while (!stack.empty()) {
    const eng::Object* o = stack.back();
    stack.pop_back();
    // Skipped before its children are pushed, so everything under a hidden object or a template is
    // left out too.
    if (!o->activeSelf() || o->isTemplate()) continue;
    for (const eng::Object* c : o->children()) stack.push_back(c);
    if (!(o->button && o->button->interactable) && !o->input && !o->toggle) continue;
    const eng::Vec3 p = o->worldPosition(), s = o->worldScale();
    // A mirrored object has a negative scale, and its size must still be positive.
    add(o->name(), p.x, p.y, std::fabs(o->size.x * s.x), std::fabs(o->size.y * s.y));
  }
  frontend::PaintPoint at;
  if (vibration_.shown(at))
    add("VibrationSwitch", at.x, at.y, VibrationSwitch::kSize, VibrationSwitch::kSize);
  return out + "]";
}

}  // namespace web
