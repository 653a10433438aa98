#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ServiceTypes.h"

namespace net {

// The message codec that the game's clients and ludo-server share: a message is one JSON object
// whose "t" names its type (net/Protocol.h). Turns text into messages and back, and the room
// service's values (properties, stream values, players, rooms) into JSON and back, refusing
// anything of the wrong shape rather than guessing.
class Codec {
 public:
  using Json = nlohmann::json;

  // Deepest nesting a message may have; deeper text is refused before it is parsed.
  static constexpr int kMaxDepth = 16;

  // Parses one message; none when the text is not a JSON object with a text "t" (error says why).
  static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);
  // The message's compact text.
  static std::string text(const Json& message);

  // A property table as a JSON object.
  static Json fromProperties(const eng::Properties& props);
  // A property table from a JSON object of texts and whole numbers; none for any other shape.
  static std::optional<eng::Properties> toProperties(const Json& json);
  // Stream values as a JSON array.
  static Json fromStream(const std::vector<eng::StreamValue>& values);
  // Stream values from a JSON array of texts, flags and whole numbers; none for any other shape.
  static std::optional<std::vector<eng::StreamValue>> toStream(const Json& json);
  // A room player as JSON (whether it is the local one is not sent).
  static Json fromPlayer(const eng::RoomPlayer& player);
  // A room player from JSON; none for a wrong shape.
  static std::optional<eng::RoomPlayer> toPlayer(const Json& json);
  // A room as JSON.
  static Json fromRoom(const eng::RoomState& room);
  // A room from JSON; none for a wrong shape.
  static std::optional<eng::RoomState> toRoom(const Json& json);

  // The text field key of message, or none.
  static std::optional<std::string> textField(const Json& message, const char* key);
  // The whole-number field key of message (within int), or none.
  static std::optional<int> intField(const Json& message, const char* key);
  // The flag field key of message, or none.
  static std::optional<bool> flagField(const Json& message, const char* key);
};

}  // namespace net
