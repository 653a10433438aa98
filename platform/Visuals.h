#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Vec3.h"

namespace eng {

class Object;

// An RGBA colour for the painter.
struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// A picture: a name the game reads and compares, and the art key the painter draws.
struct Sprite {
  std::string name;
  std::string art;
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

// An image display. blocksTaps makes it catch taps so that controls under it get none.
struct Image {
  Sprite sprite;
  Color tint;
  bool blocksTaps = false;
};

// How a text is aligned inside its object's rectangle.
enum class TextAlign { Left, Centre, Right };

// A text display.
struct Text {
  std::string text;
  float size = 28;
  Color color{20, 20, 20, 255};
  TextAlign align = TextAlign::Centre;
  int lines = 1;  // the most lines a text too wide for its box is broken onto, at its spaces
};

// A text input field with the limits the game sets on what may be entered. Whatever enters it, typed
// or read from a file, is made valid UTF-8 first (each broken sequence becomes U+FFFD), and then the
// limit and the refused characters hold character by character; control characters never enter.
struct InputField {
  std::string text;
  std::string placeholder;
  size_t maxLength = 16;     // in characters (Unicode code points)
  std::string refusedChars;  // characters (UTF-8) that never enter the field
  bool focused = false;
  // Run by Enter while the field has the focus; none: Enter only ends the typing.
  std::function<void(Object& self)> onSubmit = nullptr;

  // Inserts text, each broken UTF-8 sequence as U+FFFD, dropping refused and control characters and
  // anything past maxLength; true if it changed.
  bool insert(const std::string& typed);
  // Removes the last character; true if it changed.
  bool backspace();
  // Number of characters in text.
  size_t length() const;
};

// An on/off toggle; the action runs after each flip with the new state.
struct Toggle {
  bool isOn = false;
  std::function<void(Object& self, bool isOn)> onChanged;
};

// A tappable control bound to an action that receives the tapped object.
struct Button {
  std::function<void(Object& self)> onClick;
  bool interactable = true;
};

// Named boolean animation flags ("Shake", "Blink", "Change") that the front-end animates.
struct Animator {
  bool enabled = true;
  std::map<std::string, bool> flags;

  // Sets a flag.
  void setBool(const std::string& flag, bool value) { flags[flag] = value; }
  // Reads a flag; false when never set.
  bool getBool(const std::string& flag) const {
    auto it = flags.find(flag);
    return it != flags.end() && it->second;
  }
};

// A layout area: its children sit in slots, in child order, hidden ones keeping their slot.
struct LayoutArea {
  enum class Axis { Vertical, Horizontal, Grid };
  Axis axis = Axis::Vertical;
  float spacing = 60;  // distance between slots along the axis (rows for Grid)
  int columns = 1;     // for Grid
  float columnSpacing = 60;
  Vec3 origin;  // position of slot 0, local to the area

  // Local offset of the slot at index i.
  Vec3 slot(size_t i) const;
};

}  // namespace eng
