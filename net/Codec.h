#pragma once

#include <cstdint>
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

  // A stream tick read straight from its text: the values array as it stands there (in compact
  // form, so it is exactly the text a JSON tree of it would print) and how many values it holds.
  struct StreamTick {
    std::string_view values;
    size_t count = 0;
  };

  // A relayed stream event read straight from its text: who sent it, its place among the room's
  // events and its values.
  struct RelayedTick {
    int actor = 0;
    uint64_t seq = 0;
    std::vector<eng::StreamValue> values;
  };

  // A room's event naming its new master client, read straight from its text.
  struct MasterEvent {
    int actor = 0;
    uint64_t seq = 0;
  };

  // Deepest nesting a message may have; deeper text is refused before it is parsed.
  static constexpr int kMaxDepth = 16;

  // Parses one message; none when the text is not a JSON object with a text "t" (error says why).
  static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);
  // The message's compact text.
  static std::string text(const Json& message);

  // The tick of a "stream" message whose only fields are "t" and "values", with the values (texts
  // without escapes, flags, whole numbers within int) written compactly; none for any other text,
  // which then needs parse (and gets the same answer there). The tick points into text.
  static std::optional<StreamTick> readStream(std::string_view text);
  // The text of the room event relaying values (a compact JSON array) from actor as event seq:
  // exactly Codec::text of {"t":"stream","actor":actor,"values":values,"seq":seq}.
  static std::string streamRelay(int actor, std::string_view values, uint64_t seq);

  // The relayed stream event of text when it stands exactly as streamRelay writes it, with plain
  // values (texts without escapes, flags, whole numbers within int) and a seq within int64; none for
  // any other text, which then needs parse (and gets the same message there).
  static std::optional<RelayedTick> readRelay(std::string_view text);
  // The master client event of text when it stands exactly as a room writes it,
  // {"actor":actor,"seq":seq,"t":"master"} with nothing between, actor within int and seq within
  // int64; none for any other text, which then needs parse (and gets the same message there).
  static std::optional<MasterEvent> readMaster(std::string_view text);
  // The text of the "stream" message carrying values: exactly Codec::text of
  // {"t":"stream","values":values}.
  static std::string streamText(const std::vector<eng::StreamValue>& values);
  // The text of the request to make actor the room's master client: exactly Codec::text of
  // {"t":"master","actor":actor}.
  static std::string masterText(int actor);
  // The text of the request to make actor master client only if the turn has not moved on after the
  // room event seen: exactly Codec::text of {"t":"master","actor":actor,"seq":seen}.
  static std::string masterText(int actor, uint64_t seen);
  // The actor of a request to become master client when it stands exactly as masterText writes it,
  // {"actor":actor,"t":"master"} with nothing between and actor within int; none for any other text,
  // which then needs parse (and gets the same message there).
  static std::optional<int> readMasterRequest(std::string_view text);
  // The text of the room event naming actor master client as event seq: exactly Codec::text of
  // {"t":"master","actor":actor,"seq":seq}.
  static std::string masterRelay(int actor, uint64_t seq);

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
