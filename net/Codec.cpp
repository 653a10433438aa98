/*
 * Checks incoming text and turns it into JSON messages, and converts the room service's values to
 * JSON and back. Text enters through parse, which bounds the nesting before the JSON parser runs;
 * the reading functions then take the message apart. Each of them gives up at the first part of a
 * wrong shape, so a caller gets a whole value or none, never half of one. Whole numbers pass
 * through asInt, which keeps them within int. No state is held between calls.
 */
#include "net/Codec.h"

#include <limits>

namespace net {

namespace {

// True when the text nests arrays and objects deeper than Codec::kMaxDepth (brackets inside
// strings are not counted).
bool tooDeep(std::string_view text) {
  // Sixteen open brackets pass and the seventeenth is refused. Whether the brackets match is left
  // to the parser; this scan only keeps it from being led too deep.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string:
      // in "a\"[" the bracket still counts as text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > Codec::kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

std::optional<int> asInt(const Codec::Json& json) {
  if (json.is_number_integer()) {
    // Unsigned values are tested before any signed read: 18446744073709551615 read as int64_t
    // would become -1 and pass the range check below. Here it gives none, as does 3000000000.
    if (json.is_number_unsigned()) {
      auto v = json.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(v);
    }
    auto v = json.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  }
  // A number written with a fraction, even 3.0, is not an integer to the JSON library and is
  // refused like a text.
  return std::nullopt;
}

}  // namespace

std::optional<Codec::Json> Codec::parse(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Json> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (tooDeep(text)) return fail("nested too deeply");
  // The final false makes bad input come back as a discarded value instead of an exception, so the
  // next test has to come before any other use of json.
  Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) return fail("not JSON");
  if (!json.is_object()) return fail("not a JSON object");
  auto type = json.find("t");
  if (type == json.end() || !type->is_string()) return fail("no text field \"t\"");
  return json;
}

std::string Codec::text(const Json& message) {
  // With the default handler dump throws on text that is not valid UTF-8, such as a broken
  // nickname; replace writes a substitute character and the message still goes out. The -1 keeps
  // it on one line.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Codec::Json Codec::fromProperties(const eng::Properties& props) {
  Json json = Json::object();
  for (const auto& [key, value] : props) {
    // Whatever is not a string is read as int, and std::get throws if it is not one, so a new
    // property type needs its own branch here and in toProperties.
    if (const auto* s = std::get_if<std::string>(&value))
      json[key] = *s;
    else
      json[key] = std::get<int>(value);
  }
  return json;
}

std::optional<eng::Properties> Codec::toProperties(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  eng::Properties props;
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (it->is_string()) {
      props[it.key()] = it->get<std::string>();
    } else if (auto v = asInt(*it)) {
      props[it.key()] = *v;
    } else {
      // One bad value refuses the whole table: {"a":1,"b":true} gives none, not a table holding
      // only a. Flags are allowed in streams but not here.
      return std::nullopt;
    }
  }
  return props;
}

Codec::Json Codec::fromStream(const std::vector<eng::StreamValue>& values) {
  Json json = Json::array();
  for (const auto& value : values) {
    if (const auto* s = std::get_if<std::string>(&value))
      json.push_back(*s);
    else if (const auto* b = std::get_if<bool>(&value))
      json.push_back(*b);
    else
      json.push_back(std::get<int>(value));
  }
  return json;
}

std::optional<std::vector<eng::StreamValue>> Codec::toStream(const Json& json) {
  if (!json.is_array()) return std::nullopt;
  std::vector<eng::StreamValue> values;
  values.reserve(json.size());
  for (const auto& item : json) {
    if (item.is_string())
      values.emplace_back(item.get<std::string>());
    else if (item.is_boolean())
      values.emplace_back(item.get<bool>());
    else if (auto v = asInt(item))
      values.emplace_back(*v);
    else
      return std::nullopt;
  }
  return values;
}

Codec::Json Codec::fromPlayer(const eng::RoomPlayer& player) {
  return Json{
      {"actor", player.actor}, {"nick", player.nickname}, {"props", fromProperties(player.properties)}};
}

std::optional<eng::RoomPlayer> Codec::toPlayer(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  auto actor = intField(json, "actor");
  auto nick = textField(json, "nick");
  // The key is tested first because operator[] on a const JSON object must not be asked for a
  // missing key. A player without props is refused; an empty table is fine.
  auto props = json.contains("props") ? toProperties(json["props"]) : std::nullopt;
  if (!actor || !nick || !props) return std::nullopt;
  eng::RoomPlayer player;
  player.actor = *actor;
  player.nickname = *nick;
  player.properties = std::move(*props);
  return player;
}

Codec::Json Codec::fromRoom(const eng::RoomState& room) {
  Json players = Json::array();
  for (const auto& p : room.players) players.push_back(fromPlayer(p));
  return Json{{"name", room.name},
              {"max", room.maxPlayers},
              {"open", room.isOpen},
              {"visible", room.isVisible},
              {"props", fromProperties(room.properties)},
              {"players", std::move(players)},
              {"master", room.masterActor}};
}

std::optional<eng::RoomState> Codec::toRoom(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  auto name = textField(json, "name");
  auto max = intField(json, "max");
  auto open = flagField(json, "open");
  auto visible = flagField(json, "visible");
  auto master = intField(json, "master");
  auto props = json.contains("props") ? toProperties(json["props"]) : std::nullopt;
  if (!name || !max || !open || !visible || !master || !props) return std::nullopt;
  // The list must be present, though it may be empty.
  auto players = json.find("players");
  if (players == json.end() || !players->is_array()) return std::nullopt;
  eng::RoomState room;
  room.name = *name;
  room.maxPlayers = *max;
  room.isOpen = *open;
  room.isVisible = *visible;
  room.masterActor = *master;
  room.properties = std::move(*props);
  for (const auto& p : *players) {
    auto player = toPlayer(p);
    // One unreadable player refuses the room, so that no list with a gap gets through. Repeated
    // actors do pass; the room service drops them when it applies the join.
    if (!player) return std::nullopt;
    room.players.push_back(std::move(*player));
  }
  return room;
}

std::optional<std::string> Codec::textField(const Json& message, const char* key) {
  auto it = message.find(key);
  // A missing field and one of the wrong type look the same to the caller. An empty text is a
  // value, not none.
  if (it == message.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<int> Codec::intField(const Json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end()) return std::nullopt;
  return asInt(*it);
}

std::optional<bool> Codec::flagField(const Json& message, const char* key) {
  auto it = message.find(key);
  if (it == message.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace net
