/*
 * Condenses the world into one line of key=value pairs per frame and appends it only when it
 * differs from the last; without an open file, calls return at once.
 */
#include "app/TraceWriter.h"

#include "online/MultiPlayer.h"
#include "platform/World.h"

namespace app {

namespace {
std::string textOf(const eng::World& w, const std::string& name) {
  const eng::Object* o = w.find(name);
  return o && o->text ? o->text->text : "";
}
}  // namespace

TraceWriter::TraceWriter(const std::string& path) {
  // A path that fails to open leaves active() false, so the writer stays silent.
  if (!path.empty()) out_.open(path, std::ios::trunc);
}

void TraceWriter::note(const std::string& line) {
  if (!active()) return;
  out_ << line << '\n';
  // Flushed per line so that a reader following the file sees it at once.
  out_.flush();
}

void TraceWriter::frame(eng::World& w) {
  if (!active()) return;
  const eng::Object* face = w.find("DiceFace");
  std::string state = "scene=" + w.activeScene();
  state += " face=" + std::string(face && face->image ? face->image->sprite.art : "-");
  state += " shake=" + std::string(face && face->animator && face->animator->getBool("Shake") ? "1" : "0");
  state += " amount=" + textOf(w, "DiceAmt");
  state += " turn=" + textOf(w, "TurnOffText");
  state +=
      " record=" + (MultiPlayer::multiPlayer() ? MultiPlayer::multiPlayer()->DataToBeSent : std::string("-"));
  const eng::Object* focused = w.input().focused();
  state += " field=" +
           (focused && focused->input ? focused->name() + ":" + focused->input->text : std::string("-"));
  // The frame number stays out of the comparison: if frames 10 to 12 look alike, only frame=10 is
  // written.
  if (state == last_) return;
  last_ = state;
  out_ << "frame=" << w.frameCount() << ' ' << state << '\n';
  out_.flush();
}

}  // namespace app
