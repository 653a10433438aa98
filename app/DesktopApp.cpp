#include "app/DesktopApp.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/MatchSetup.h"
#include "frontend/OnlineClient.h"
#include "match/MatchContext.h"
#include "platform/SeededRandom.h"
#include "platform/World.h"
#include "scenes/Scenes.h"

namespace app {

namespace {
constexpr double kFrame = 1.0 / 60;
// The longest frame time the game sees after a busy frame, so that a stall (a dragged window, a
// suspended machine) does not make things on the move jump.
constexpr double kLongestFrame = 0.1;
// The longest the loop sleeps at once while something waits (a longer wait is taken in steps).
constexpr double kLongestWait = 3600;
// While a session with the server is up or being made, its events may arrive at any moment: the loop
// looks for them at least this often.
constexpr double kOnlineWake = 0.05;

double secondsSince(Uint64 start) {
  return static_cast<double>(SDL_GetPerformanceCounter() - start) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

DesktopApp::DesktopApp(LaunchOptions options, RendererProbe probe)
    : options_(std::move(options)), probe_(std::move(probe)), trace_(options_.trace) {}

DesktopApp::~DesktopApp() {
  world_.reset();
  audio_.reset();
  window_.reset();
}

std::string DesktopApp::dataFolder() const {
  if (!options_.dataFolder.empty()) return options_.dataFolder;
  char* pref = SDL_GetPrefPath("LudoSnakes", "ludo");
  std::string path = pref ? pref : "";
  SDL_free(pref);
  if (path.empty())
    std::cerr << "ludo: no folder for saved seats (" << SDL_GetError() << "); seats will not be kept\n";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool DesktopApp::start() {
  std::string error;
  GameWindow::Options shape;
  shape.width = options_.windowWidth;
  shape.height = options_.windowHeight;
  shape.software = probe_.software();
  shape.showOnFirstFrame = true;
  window_ = GameWindow::open(shape, error);
  if (!window_) {
    std::cerr << "ludo: " << error << '\n';
    return false;
  }
  world_ = std::make_unique<eng::World>(dataFolder(),
                                        std::make_unique<eng::SeededRandom>(options_.seedOrRandom()));
  window_->art().setLog(&world_->log());
  world_->log().echoTo(options_.verbose ? &std::cout : nullptr);
  // The sink keeps what the game plays until the device opens after the first frame.
  audio_ = std::make_unique<AudioOutput>();
  world_->setSoundSink(&audio_->sink());
  if (!frontend::OnlineClient::attach(*world_, options_.server, error))
    std::cerr << "ludo: --server " << options_.server << ": " << error << "; online play is off\n";
  Scenes::RegisterAll(*world_);
  MatchContext::Of(*world_).multiPlayer.joinByInvite = options_.join;
  MatchSetup::load(*world_, options_.scene, options_.people);
  SDL_StopTextInput();
  // Only presses count as taps; motion would only wake the loop for nothing.
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
  SDL_EventState(SDL_FINGERMOTION, SDL_IGNORE);
  noteSize();
  trace_.note("renderer " + window_->rendererName() + " (" + probe_.finding() + ")");
  return true;
}

void DesktopApp::noteSize() {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  window_->windowSize(ww, wh);
  window_->pixelSize(pw, ph);
  trace_.note("window " + std::to_string(ww) + "x" + std::to_string(wh) + " pixels " + std::to_string(pw) +
              "x" + std::to_string(ph));
}

int DesktopApp::run() {
  if (!start()) return 1;
  loop();
  return 0;
}

void DesktopApp::openAudio() {
  // Wakes the loop when the clips are ready, so the music starts even while nothing else happens.
  const Uint32 wake = SDL_RegisterEvents(1);
  std::string why;
  const bool opened = audio_->open(why, [wake] {
    if (wake == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  });
  if (!opened) std::cerr << "ludo: no audio device (" << why << "); playing silently\n";
}

void DesktopApp::loop() {
  Uint64 last = SDL_GetPerformanceCounter();
  double idle = 0;
  for (;;) {
    SDL_Event e;
    // After a wait the game's clock catches up with all of it (up to what was due), so timers and
    // routines come due on time however long the loop slept.
    double longest = kLongestFrame;
    if (idle > 0) {
      if (frontend::OnlineClient::live(*world_)) idle = std::min(idle, kOnlineWake);
      const bool forever = std::isinf(idle);
      idle = std::min(idle, kLongestWait);
      const bool got =
          forever ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(idle * 1000)));
      if (got && !handle(e)) return;
      if (!forever) longest = std::max(longest, idle + kFrame);
    }
    while (SDL_PollEvent(&e))
      if (!handle(e)) return;
    audio_->update();
    const double dt = std::min(secondsSince(last), longest);
    last = SDL_GetPerformanceCounter();
    world_->step(dt);
    followFocus();
    trace_.frame(*world_);
    idle = activity_.idleTime(*world_);
    if (idle > 0 && !redraw_) continue;
    window_->render(*world_, world_->time());
    redraw_ = false;
    if (!presented_) {
      presented_ = true;
      trace_.note("presented frame=" + std::to_string(world_->frameCount()));
      openAudio();
    }
    const double spent = secondsSince(last);
    if (spent < kFrame * 0.9) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000));
  }
}

bool DesktopApp::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window_->refit();
        noteSize();
      }
      redraw_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        tapAt(window_->pointToReference(e.button.x, e.button.y));
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_->refit();
      redraw_ = true;
      break;
    case SDL_FINGERDOWN:
      tapAt(window_->touchToReference(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_TEXTINPUT:
      world_->input().type(e.text.text);
      redraw_ = true;
      break;
    case SDL_KEYDOWN:
      redraw_ = true;
      if (e.key.keysym.sym == SDLK_BACKSPACE) world_->input().backspace();
      if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) world_->input().submit();
      if (e.key.keysym.sym == SDLK_ESCAPE) world_->input().clearFocus();
      break;
    default:
      break;
  }
  return true;
}

void DesktopApp::tapAt(frontend::PaintPoint p) {
  if (std::fabs(p.x) > frontend::Letterbox::kWidth / 2 || std::fabs(p.y) > frontend::Letterbox::kHeight / 2)
    return;
  world_->input().tapAt({p.x, p.y, 0});
}

void DesktopApp::followFocus() {
  const bool wanted = world_->input().focused() != nullptr;
  if (wanted == typing_) return;
  typing_ = wanted;
  if (typing_) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

}  // namespace app
