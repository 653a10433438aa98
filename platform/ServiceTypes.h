#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// A custom property's value on the room service: a text or a whole number.
using PropertyValue = std::variant<std::string, int>;
// A table of custom properties (room or player), by key.
using Properties = std::map<std::string, PropertyValue>;
// One value of the per-object state stream: a text, a flag or a whole number.
using StreamValue = std::variant<std::string, bool, int>;

// The text of a property, or empty when it is missing or not a text.
inline std::string PropertyText(const Properties& props, const std::string& key) {
  auto it = props.find(key);
  if (it == props.end()) return {};
  const std::string* s = std::get_if<std::string>(&it->second);
  return s ? *s : std::string();
}

// The text of a property where it is kept, or null when it is missing or not a text (for the checks
// made every frame, which need no copy). A table holds a handful of keys: they are walked in order,
// told apart by their length first, which is quicker there than the table's own search.
inline const std::string* FindPropertyText(const Properties& props, const std::string& key) {
  for (const auto& [name, value] : props)
    if (name.size() == key.size() && name == key) return std::get_if<std::string>(&value);
  return nullptr;
}

// The settings a deployment gives the two online services.
struct ServiceSettings {
  std::string appId;       // the room service's application identity
  std::string chatAppId;   // the chat service's application identity
  std::string appVersion;  // players of different versions never meet
  std::string region;      // where to connect; empty: the service's choice
};

// How the per-object state stream is written: ticks per second and whether an unchanged write is
// left out.
struct StreamSettings {
  double sendRate = 10;
  bool onChangeOnly = true;
};

// One player of a room as this device sees it.
struct RoomPlayer {
  int actor = 0;  // the player's number in the room, unique there, in order of joining
  std::string nickname;
  Properties properties;
  bool isLocal = false;  // the player of this device
};

// What a room creation asks for.
struct RoomOptions {
  int maxPlayers = 2;
  bool isOpen = true;
  bool isVisible = true;
  Properties customProperties;
};

// A room as this device sees it: its players in the order they joined.
struct RoomState {
  std::string name;
  int maxPlayers = 2;
  bool isOpen = true;
  bool isVisible = true;
  Properties properties;
  std::vector<RoomPlayer> players;
  int masterActor = 0;  // the actor of the master client
};

// One tick of a room's state stream as the room kept it: who wrote it (the master client then) and
// its values; or, with left set, the point where the player actor left the room for good (values
// empty), as the room showed him then.
struct StreamTick {
  int actor = 0;
  std::vector<StreamValue> values;
  std::optional<RoomPlayer> left;
};

// Why a room operation was refused.
enum class RoomError { NameTaken, NoSuchRoom, RoomFull, RoomClosed, NoOpenRoom, NotConnected, Refused };

// The name of a refusal as written in code ("NameTaken", ...), for logs and test records.
inline const char* RoomErrorName(RoomError error) {
  switch (error) {
    case RoomError::NameTaken:
      return "NameTaken";
    case RoomError::NoSuchRoom:
      return "NoSuchRoom";
    case RoomError::RoomFull:
      return "RoomFull";
    case RoomError::RoomClosed:
      return "RoomClosed";
    case RoomError::NoOpenRoom:
      return "NoOpenRoom";
    case RoomError::NotConnected:
      return "NotConnected";
    case RoomError::Refused:
      return "Refused";
  }
  return "?";
}

}  // namespace eng
