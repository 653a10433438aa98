#pragma once

#include <memory>
#include <string>

#include "frontend/ArtBook.h"
#include "frontend/FrameActivity.h"
#include "frontend/Letterbox.h"
#include "frontend/SceneDrawer.h"
#include "web/CanvasPainter.h"
#include "web/NetworkNote.h"
#include "web/VibrationSwitch.h"
#include "web/WebSound.h"

namespace eng {
class Object;
class World;
}  // namespace eng

namespace web {

// The game in a browser page: the page calls frame() once per animation frame, and passes on taps
// (canvas pixels, through the letterbox to the object under them), typing into the focused field and
// the canvas's size. A frame steps the game by the real time since the last one and is drawn only
// when something shows a change. Beside the game it draws the vibration switch and, while there is
// no network, the note that online play needs one.
class WebApp {
 public:
  // A game keeping its saved files in dataFolder, its draws seeded by seed, playing online through
  // the ludo-server at server ("ws://HOST:PORT/" or "wss://..."; offline only when it cannot be read).
  WebApp(const std::string& dataFolder, uint64_t seed, const std::string& server);
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;
  ~WebApp();

  // Runs one frame at now (milliseconds of the page's clock).
  void frame(double now);
  // The canvas is now width x height pixels, of which insets may lie under a notch, rounded corners or
  // a system bar: the game's frame keeps inside them, its backdrop goes on to the edges.
  void resize(int width, int height, frontend::Letterbox::Insets insets);
  // The browser's network came or went.
  void setOnline(bool online);
  // Game time runs scale times as fast as the page's clock (1: as fast). The page's frame times are
  // stretched, so the game's own time scale (its pause) is left to the game, which sets it back to 1
  // on every return to the menu.
  void setSpeed(float scale);
  // A pointer or finger went down at canvas pixel (x, y).
  void pointerDown(float x, float y);
  // Text typed into the focused field.
  void type(const std::string& text);
  // The last character of the focused field is deleted.
  void backspace();
  // Typing ends: Enter (submit: the field's own action runs), Escape, or the soft keyboard closed.
  void endTyping(bool submit);
  // Invites: base is the address a room made here is passed on with (as base?room=NAME), room the
  // room of an invite this page was opened with (empty: none).
  void setInvite(const std::string& base, const std::string& room);
  // True while a text field has the focus, so the page keeps its text input focused.
  bool wantsText();
  // The first gesture came: the page may now make sound.
  void unlockSound();
  // The canvas pixel at the centre of the visible object at path ("Seat/Header/Label": a name, then
  // child names); false when there is none or it is hidden. For the page's automation.
  bool locate(const std::string& path, float& x, float& y);
  // The text the object at path shows (its text, or its field's typed text); empty when none.
  std::string textOf(const std::string& path);
  // The game's state for the page's automation, read without changing anything (see PageState).
  std::string state() const;
  // Every control a tap would reach now, as a JSON list of canvas-pixel boxes {name, x, y, w, h} (the
  // game's visible, interactable buttons and fields, and the vibration switch): for automation.
  std::string tappables() const;
  // True while the note that online play needs the network is drawn.
  bool networkNoteShown() const { return noteShown_; }
  // The canvas pixel at the centre of the vibration switch; false when it is not shown.
  bool vibrationSwitchAt(float& x, float& y) const;

 private:
  // The object at path, or null.
  eng::Object* at(const std::string& path) const;

  std::unique_ptr<eng::World> world_;
  frontend::Letterbox box_;
  frontend::ArtBook art_;
  frontend::SceneDrawer drawer_{art_};
  CanvasPainter painter_{box_};
  frontend::FrameActivity activity_;
  WebSound sound_;
  VibrationSwitch vibration_;
  NetworkNote network_;
  bool noteShown_ = false;
  double last_ = -1;
  double speed_ = 1;
  bool redraw_ = true;
};

}  // namespace web
