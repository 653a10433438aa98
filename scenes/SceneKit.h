#pragma once

#include <functional>
#include <string>

#include "platform/Vec3.h"
#include "platform/Visuals.h"

namespace eng {
class Object;
class World;
}  // namespace eng

// Small builders shared by the scene descriptions: panels, labels, buttons, and the objects every
// scene carries (the sound component).
class SceneKit {
 public:
  // A panel with an image (art key, tint) at pos, of the given size, under parent.
  static eng::Object& Panel(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec3 pos,
                            eng::Vec3 size, const std::string& art, eng::Color tint = {});
  // A text label at pos under parent.
  static eng::Object& Label(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec3 pos,
                            eng::Vec3 size, const std::string& text, float fontSize = 28,
                            eng::Color color = {20, 20, 20, 255});
  // A tappable control with an image and an optional caption.
  static eng::Object& ButtonObj(eng::World& w, const std::string& name, eng::Object* parent, eng::Vec3 pos,
                                eng::Vec3 size, const std::string& art, const std::string& caption,
                                std::function<void(eng::Object&)> onClick);
  // The object carrying the music and effects component.
  static eng::Object& Audio(eng::World& w);
};
