#include "web/WebApp.h"

#include <algorithm>
#include <cmath>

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
  if (!frontend::OnlineClient::attach(*world_, server, error))
    world_->log().write("online: no server at \"" + server + "\": " + error);
  world_->setSoundSink(&sound_);
  Scenes::RegisterAll(*world_);
  world_->loadSceneNow("Splash");
}

WebApp::~WebApp() {
  world_.reset();
}

void WebApp::frame(double now) {
  const double wall = last_ < 0 ? 0 : std::max((now - last_) / 1000, 0.0);
  last_ = now;
  sound_.update();
  world_->step(std::min(wall, kLongestFrame) * speed_, wall);
  if (activity_.idleTime(*world_) > 0 && !redraw_) return;
  redraw_ = false;
  painter_.clear(frontend::Palette::kNight);
  drawer_.draw(*world_, painter_, world_->time());
}

void WebApp::resize(int width, int height) {
  box_.fit(std::max(width, 1), std::max(height, 1));
  painter_.forgetLayer();
  redraw_ = true;
}

void WebApp::pointerDown(float x, float y) {
  const frontend::PaintPoint p = box_.toReference(x, y);
  redraw_ = true;
  if (std::fabs(p.x) > frontend::Letterbox::kWidth / 2 || std::fabs(p.y) > frontend::Letterbox::kHeight / 2)
    return;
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
  if (o->input) return o->input->text;
  return o->text ? o->text->text : "";
}

std::string WebApp::state() const {
  return PageState::Describe(*world_);
}

}  // namespace web
