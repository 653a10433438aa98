/*
 * Creates the objects that scene builders are made of, setting position, size and one visual on
 * each new object. ButtonObj builds on the other helpers: Panel supplies the picture, the click
 * handler is attached to it, and Label adds the caption as its child. Each helper returns a
 * reference to the object, so a caller can use it as a parent.
 */
#include "scenes/SceneKit.h"

#include <algorithm>

#include "audio/AllAudioSourceAndplay.h"
#include "platform/World.h"

eng::Object& SceneKit::Panel(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec3 pos,
                             eng::Vec3 size, const std::string& art, eng::Color tint) {
  eng::Object& o = w.create(name, parent);
  o.transform.position = pos;
  o.size = size;
  o.image = eng::Image{eng::Sprite{art, art}, tint};
  return o;
}

eng::Object& SceneKit::Label(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec3 pos,
                             eng::Vec3 size, const std::string& text, float fontSize, eng::Color color) {
  eng::Object& o = w.create(name, parent);
  o.transform.position = pos;
  o.size = size;
  o.text = eng::Text{text, fontSize, color};
  return o;
}

eng::Object& SceneKit::ButtonObj(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec3 pos,
                                 eng::Vec3 size, const std::string& art, const std::string& caption,
                                 std::function<void(eng::Object&)> onClick) {
  eng::Object& o = Panel(w, name, parent, pos, size, art);
  o.button = eng::Button{std::move(onClick), true};
  // The caption keeps clear of the button's rounded ends.
  eng::Vec3 captionBox{size.x - std::min(size.x, size.y) * 0.5f, size.y, 0};
  // An empty caption creates no child object. For a 300 x 100 button the caption box is 300 - 50 =
  // 250 wide.
  if (!caption.empty())
    Label(w, name + "Caption", &o, {0, 0, 0}, captionBox, caption, 30, {255, 255, 255, 255});
  return o;
}

eng::Object& SceneKit::Audio(eng::World& w) {
  eng::Object& o = w.create("Audio");
  o.addComponent<AllAudioSourceAndplay>();
  return o;
}
