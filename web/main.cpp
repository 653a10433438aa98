// The browser build's entry: mounts the saved-files folder (kept in the browser's IndexedDB), then
// starts the game and hands its frame, input and size calls to the page's script.
#include <emscripten.h>

#include <memory>
#include <random>
#include <string>

#include "web/WebApp.h"

namespace {
std::unique_ptr<web::WebApp> game;
const char* const kDataFolder = "/data";
}  // namespace

// clang-format off
// Mounts the data folder and loads what the browser kept of it, then calls the game's start.
EM_JS(void, web_mount_data, (const char* folder), {
  const path = UTF8ToString(folder);
  try { FS.mkdir(path); } catch (e) {}
  FS.mount(IDBFS, {}, path);
  FS.syncfs(true, (err) => {
    if (err) console.warn('ludo: saved files not loaded', err);
    Module.ludoPage.start();
  });
});
// clang-format on

extern "C" {

// Starts the game once the data folder is there: its draws seeded by seed (a fresh seed when it is
// negative), its game time running speed times as fast as the page's clock, playing online through
// the ludo-server at server.
EMSCRIPTEN_KEEPALIVE void ludo_start(int width, int height, double seed, double speed, const char* server) {
  uint64_t draws = static_cast<uint64_t>(seed);
  if (!(seed >= 0)) {
    std::random_device entropy;
    draws = (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
  }
  game = std::make_unique<web::WebApp>(kDataFolder, draws, server);
  game->setSpeed(static_cast<float>(speed));
  game->resize(width, height, {});
}

// The page's own address for the invites of rooms made here, and the room of an invite opened with
// the page (empty: none).
EMSCRIPTEN_KEEPALIVE void ludo_invite(const char* base, const char* room) {
  if (game) game->setInvite(base, room);
}

// Runs one frame at now milliseconds.
EMSCRIPTEN_KEEPALIVE void ludo_frame(double now) {
  if (game) game->frame(now);
}

// The canvas is now width x height pixels, with the given pixels along each edge outside the safe area.
EMSCRIPTEN_KEEPALIVE void ludo_resize(int width, int height, float left, float top, float right,
                                      float bottom) {
  if (game) game->resize(width, height, {left, top, right, bottom});
}

// The browser's network came (1) or went (0).
EMSCRIPTEN_KEEPALIVE void ludo_network(int online) {
  if (game) game->setOnline(online != 0);
}

// A pointer went down at canvas pixel (x, y); true when a text field has the focus after it.
EMSCRIPTEN_KEEPALIVE int ludo_pointer_down(float x, float y) {
  if (!game) return 0;
  game->unlockSound();
  game->pointerDown(x, y);
  return game->wantsText() ? 1 : 0;
}

// Text typed into the focused field.
EMSCRIPTEN_KEEPALIVE void ludo_type(const char* text) {
  if (game) game->type(text);
}

// Deletes the last character of the focused field.
EMSCRIPTEN_KEEPALIVE void ludo_backspace() {
  if (game) game->backspace();
}

// Typing ends; submit is 1 for Enter, which runs the field's own action (sending a chat text).
EMSCRIPTEN_KEEPALIVE void ludo_end_typing(int submit) {
  if (game) game->endTyping(submit != 0);
}

// True while a text field has the focus.
EMSCRIPTEN_KEEPALIVE int ludo_wants_text() {
  return game && game->wantsText() ? 1 : 0;
}

// The canvas pixel (x, y) at the centre of the visible object at path, or null when it is not shown.
EMSCRIPTEN_KEEPALIVE const float* ludo_locate(const char* path) {
  static float xy[2];
  return game && game->locate(path, xy[0], xy[1]) ? xy : nullptr;
}

// The text shown by the object at path.
EMSCRIPTEN_KEEPALIVE const char* ludo_text_of(const char* path) {
  static std::string text;
  text = game ? game->textOf(path) : "";
  return text.c_str();
}

// The controls a tap would reach now, as JSON (see WebApp::tappables).
EMSCRIPTEN_KEEPALIVE const char* ludo_tappables() {
  static std::string list;
  list = game ? game->tappables() : "[]";
  return list.c_str();
}

// True while the note that online play needs the network shows.
EMSCRIPTEN_KEEPALIVE int ludo_network_note() {
  return game && game->networkNoteShown() ? 1 : 0;
}

// The canvas pixel (x, y) at the centre of the vibration switch, or null when it is not shown.
EMSCRIPTEN_KEEPALIVE const float* ludo_vibration_switch() {
  static float xy[2];
  return game && game->vibrationSwitchAt(xy[0], xy[1]) ? xy : nullptr;
}

// What the game shows of its state, as JSON (see PageState); "null" before the game starts.
EMSCRIPTEN_KEEPALIVE const char* ludo_state() {
  static std::string state;
  state = game ? game->state() : "null";
  return state.c_str();
}
}

int main() {
  web_mount_data(kDataFolder);
  return 0;
}
