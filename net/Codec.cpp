/*
 * Turns network messages into text and back by two routes: a general one through a JSON tree, and
 * a direct one that scans or writes stream and master texts without building a tree. The direct
 * readers share one forward cursor and answer none at the first byte outside their narrow
 * spelling, so none there means "use parse", not "bad message". The direct writers put fields in
 * name order because the JSON library's default object sorts its keys, and readRelay, readMaster
 * and readMasterRequest rely on that exact order, so a writer and its reader must change together.
 * The tree converters are all-or-nothing: one wrong element refuses the whole value.
 */
#include "net/Codec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace net {

namespace {

// True when the text nests arrays and objects deeper than Codec::kMaxDepth (brackets inside
// strings are not counted).
bool tooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" does not end the string and brackets after
      // it stay uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      // With a limit of 16, sixteen open brackets pass and the seventeenth refuses the text.
      if (++depth > Codec::kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// The library stores a parsed non-negative number as unsigned and a negative one as signed, so
// each kind gets its own range check. Reading every number as int64_t would turn
// 18446744073709551615 into -1 and let it through. 2147483648 gives none, and so does 2.0, which
// is stored as a floating-point number.
std::optional<int> asInt(const Codec::Json& json) {
  if (json.is_number_integer()) {
    if (json.is_number_unsigned()) {
      auto v = json.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      return static_cast<int>(v);
    }
    auto v = json.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
  }
  return std::nullopt;
}

// Reads a message's text from left to right, refusing at the first byte outside the plain forms a
// stream tick takes.
// The bytes a plain string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> kPlainByte = [] {
  std::array<bool, 256> plain{};
  // 0x7F counts as plain too: JSON requires no escape for it, and Codec::text prints it as it is.
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// A cursor over a text it does not own, which must outlive it. A refusal by plainString, plainInt
// or plainCount can leave the cursor in the middle of what it was reading, so after one the
// callers give up on the whole text instead of trying another form.
class PlainReader {
 public:
  explicit PlainReader(std::string_view text) : text_(text) {}

  size_t at() const { return at_; }
  bool done() const { return at_ == text_.size(); }
  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // A string with no escapes and no control characters, in well-formed UTF-8; its contents.
  std::optional<std::string_view> plainString() {
    if (!take('"')) return std::nullopt;
    size_t start = at_;
    while (at_ < text_.size()) {
      // Runs of plain characters, the most of any text, are stepped over in a tight loop.
      while (at_ < text_.size() && kPlainByte[static_cast<unsigned char>(text_[at_])]) ++at_;
      if (at_ == text_.size()) break;
      auto c = static_cast<unsigned char>(text_[at_]);
      // The view stops before the closing quote while the cursor moves past it.
      if (c == '"') return text_.substr(start, at_++ - start);
      if (c == '\\' || c < 0x20) return std::nullopt;
      if (c < 0x80) {
        ++at_;
      } else if (!utf8()) {
        return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }
  // A whole number within int in its shortest form (no "-0", no leading zeros, no fraction); its
  // value goes to out when asked for.
  bool plainInt(int* out = nullptr) {
    size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    size_t count = at_ - digits;
    // The zero count is tested first, so text_[digits] is read only where a digit stands. The
    // ten-digit cap fits the longest int and keeps the conversion below far from overflowing long
    // long. "007" fails on its count, "-0" because its digits start after a sign.
    if (count == 0 || count > 10 || (text_[digits] == '0' && (count > 1 || digits > start))) return false;
    // In "12.5" or "1e3" the digits end early; without this check the leading 12 or 1 would pass
    // as the whole number. Other following bytes are left for the caller to judge.
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) return false;
    long long value = 0;
    std::from_chars(text_.data() + start, text_.data() + at_, value);
    // Ten digits can still be too large: 9999999999 is refused here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    if (out) *out = static_cast<int>(value);
    return true;
  }
  // A count within int64 in its shortest form (no sign, no leading zeros, no fraction).
  bool plainCount(uint64_t& out) {
    size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    size_t count = at_ - digits;
    // Nineteen digits reach at most 9999999999999999999, which still fits uint64_t, so the
    // conversion cannot overflow.
    if (count == 0 || count > 19 || (text_[digits] == '0' && count > 1)) return false;
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) return false;
    auto [end, error] = std::from_chars(text_.data() + digits, text_.data() + at_, out);
    // A number past int64 is refused after out has been written, so out means something only when
    // this returns true.
    return error == std::errc() && out <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  }
  // A plain value as the stream keeps it, or none.
  std::optional<eng::StreamValue> streamValue() {
    if (at_ >= text_.size()) return std::nullopt;
    switch (text_[at_]) {
      case '"':
        // Copies the characters, so the value does not depend on the text once reading is over.
        if (auto s = plainString()) return eng::StreamValue(std::string(*s));
        return std::nullopt;
      case 't':
        if (word("true")) return eng::StreamValue(true);
        return std::nullopt;
      case 'f':
        if (word("false")) return eng::StreamValue(false);
        return std::nullopt;
      default: {
        int value = 0;
        if (plainInt(&value)) return eng::StreamValue(value);
        return std::nullopt;
      }
    }
  }
  // The key k and its colon.
  bool key(std::string_view k) {
    // The keys asked for are plain texts: the quoted key and its colon are compared as they stand.
    const size_t length = k.size() + 3;
    // For the key seq the length is 6: three letters, two quotes and the colon. The length test
    // comes first to keep the later indexes inside the text, and its subtraction cannot wrap
    // because the cursor never passes the end. A mismatch leaves the cursor where it was.
    if (text_.size() - at_ < length || text_[at_] != '"' || text_.compare(at_ + 1, k.size(), k) != 0 ||
        text_[at_ + k.size() + 1] != '"' || text_[at_ + k.size() + 2] != ':')
      return false;
    at_ += length;
    return true;
  }
  // A plain string, a flag or a whole number within int, by its first byte.
  bool plainValue() {
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '"':
        return plainString().has_value();
      case 't':
        return word("true");
      case 'f':
        return word("false");
      default:
        return plainInt();
    }
  }

 private:
  bool word(std::string_view w) {
    // Does not look at what follows the word: "truex" passes here and fails when the caller next
    // wants a comma or a bracket.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }
  // One multi-byte UTF-8 sequence at the reader, as the Unicode standard allows them (no overlong
  // forms, no surrogates, nothing past U+10FFFF).
  bool utf8() {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text_[at_ + i]); };
    auto c = byte(0);
    // The lead byte gives the length. Zero marks a byte that cannot start a sequence: a stray
    // continuation byte, 0xC0 and 0xC1, which begin only overlong forms, or 0xF5 and above.
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // Keeps the reads of the following bytes inside the text when a sequence is cut short at its
    // end.
    if (length == 0 || at_ + length > text_.size()) return false;
    unsigned char low = 0x80, high = 0xBF;
    // Four lead bytes narrow the range of the second byte. E0 80 80 would be overlong, ED A0 80
    // would be the surrogate U+D800, F0 80 80 80 overlong again, and F4 90 80 80 would be
    // U+110000.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
    if (byte(1) < low || byte(1) > high) return false;
    for (size_t i = 2; i < length; ++i)
      if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
    at_ += length;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::optional<Codec::Json> Codec::parse(std::string_view text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<Json> {
    if (error) *error = why;
    return std::nullopt;
  };
  // Comes before the parse, so deep nesting is turned away by a flat scan before a tree is built.
  if (tooDeep(text)) return fail("nested too deeply");
  // The last argument turns exceptions off; bad text comes back as a discarded value instead.
  Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded()) return fail("not JSON");
  if (!json.is_object()) return fail("not a JSON object");
  auto type = json.find("t");
  if (type == json.end() || !type->is_string()) return fail("no text field \"t\"");
  return json;
}

std::string Codec::text(const Json& message) {
  // Prints without line breaks or spaces and leaves non-ASCII characters unescaped. The replace
  // handler puts U+FFFD in place of bytes that are not UTF-8, where the default handler would
  // throw.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Codec::StreamTick> Codec::readStream(std::string_view text) {
  PlainReader in(text);
  StreamTick tick;
  // The two fields may come in either order but once each: a repeated one falls through to the
  // refusal below, and a missing one is caught at the end.
  bool typed = false, valued = false;
  in.skipSpace();
  if (!in.take('{')) return std::nullopt;
  do {
    in.skipSpace();
    auto key = in.plainString();
    in.skipSpace();
    if (!key || !in.take(':')) return std::nullopt;
    in.skipSpace();
    if (*key == "t" && !typed) {
      auto type = in.plainString();
      if (!type || *type != "stream") return std::nullopt;
      typed = true;
    } else if (*key == "values" && !valued) {
      // No space is skipped inside the array, so "[1, 2]" is refused here although spaces around
      // the fields are fine. That strictness lets the slice be relayed untouched, since it already
      // reads as the JSON tree would print it.
      size_t start = in.at();
      if (!in.take('[')) return std::nullopt;
      if (!in.take(']')) {
        do {
          if (!in.plainValue()) return std::nullopt;
          ++tick.count;
        } while (in.take(','));
        if (!in.take(']')) return std::nullopt;
      }
      // The slice includes both brackets: "[1,true]" gives those eight characters and a count of
      // 2, and an empty array gives "[]" and 0.
      tick.values = text.substr(start, in.at() - start);
      valued = true;
    } else {
      return std::nullopt;
    }
    in.skipSpace();
  } while (in.take(','));
  if (!in.take('}')) return std::nullopt;
  in.skipSpace();
  if (!in.done() || !typed || !valued) return std::nullopt;
  return tick;
}

std::string Codec::streamRelay(int actor, std::string_view values, uint64_t seq) {
  // The fields in the order a JSON tree prints them (by name).
  char actorText[16], seqText[24];
  // An int takes at most 11 characters and a uint64_t at most 20, so both buffers are large enough
  // and the conversions cannot fail.
  auto actorEnd = std::to_chars(actorText, actorText + sizeof actorText, actor).ptr;
  auto seqEnd = std::to_chars(seqText, seqText + sizeof seqText, seq).ptr;
  std::string out;
  // The fixed parts take 40 characters, which leaves 8 for the two numbers; longer numbers only
  // make the string grow.
  out.reserve(48 + values.size());
  out.append(R"({"actor":)");
  out.append(actorText, actorEnd);
  out.append(R"(,"seq":)");
  out.append(seqText, seqEnd);
  out.append(R"(,"t":"stream","values":)");
  // Goes in unchecked, so values must already be a compact JSON array, such as the slice
  // readStream returns. Actor 2, seq 17 and [1,true] give
  // {"actor":2,"seq":17,"t":"stream","values":[1,true]}.
  out.append(values);
  out.push_back('}');
  return out;
}

std::optional<Codec::RelayedTick> Codec::readRelay(std::string_view text) {
  // The fields in the order streamRelay writes them, with nothing between.
  PlainReader in(text);
  RelayedTick tick;
  if (!in.take('{') || !in.key("actor") || !in.plainInt(&tick.actor)) return std::nullopt;
  if (!in.take(',') || !in.key("seq") || !in.plainCount(tick.seq)) return std::nullopt;
  if (!in.take(',') || !in.key("t")) return std::nullopt;
  auto type = in.plainString();
  // A master event begins with the same actor and seq fields; the type is what tells the two
  // apart.
  if (!type || *type != "stream") return std::nullopt;
  if (!in.take(',') || !in.key("values") || !in.take('[')) return std::nullopt;
  if (!in.take(']')) {
    do {
      auto value = in.streamValue();
      if (!value) return std::nullopt;
      tick.values.push_back(std::move(*value));
    } while (in.take(','));
    if (!in.take(']')) return std::nullopt;
  }
  // Bytes after the closing brace, even a space, refuse the text.
  if (!in.take('}') || !in.done()) return std::nullopt;
  return tick;
}

std::optional<Codec::MasterEvent> Codec::readMaster(std::string_view text) {
  PlainReader in(text);
  MasterEvent event;
  if (!in.take('{') || !in.key("actor") || !in.plainInt(&event.actor)) return std::nullopt;
  if (!in.take(',') || !in.key("seq") || !in.plainCount(event.seq)) return std::nullopt;
  if (!in.take(',') || !in.key("t")) return std::nullopt;
  auto type = in.plainString();
  // The brace must follow the type directly, so an additional field gives none.
  // {"actor":3,"seq":41,"t":"master"} yields actor 3 and seq 41.
  if (!type || *type != "master" || !in.take('}') || !in.done()) return std::nullopt;
  return event;
}

std::string Codec::streamText(const std::vector<eng::StreamValue>& values) {
  // As a JSON tree prints it: the fields by name, a text as it is unless it needs escapes.
  std::string out = R"({"t":"stream","values":[)";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.push_back(',');
    const eng::StreamValue& value = values[i];
    if (const auto* s = std::get_if<std::string>(&value)) {
      // The same bytes that kPlainByte marks as plain, so such a text can be copied between quotes
      // unchanged.
      bool plain = std::all_of(s->begin(), s->end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
      });
      if (plain) {
        out.push_back('"');
        out.append(*s);
        out.push_back('"');
      } else {
        // Texts with quotes, backslashes, control characters or non-ASCII bytes go through the
        // library, which escapes what needs it and replaces broken UTF-8.
        out.append(text(Json(*s)));
      }
    } else if (const auto* b = std::get_if<bool>(&value)) {
      out.append(*b ? "true" : "false");
    } else {
      char digits[16];
      auto end = std::to_chars(digits, digits + sizeof digits, std::get<int>(value)).ptr;
      out.append(digits, end);
    }
  }
  out.append("]}");
  return out;
}

std::string Codec::masterText(int actor) {
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, actor).ptr;
  std::string out = R"({"actor":)";
  out.append(digits, end);
  out.append(R"(,"t":"master"})");
  return out;
}

std::string Codec::masterText(int actor, uint64_t seen) {
  // Has the same form as masterRelay's event, though here seq is the last event the sender saw and
  // there the event's own number. Only the direction of the message tells them apart.
  return R"({"actor":)" + std::to_string(actor) + R"(,"seq":)" + std::to_string(seen) + R"(,"t":"master"})";
}

std::optional<int> Codec::readMasterRequest(std::string_view text) {
  PlainReader in(text);
  int actor = 0;
  if (!in.take('{') || !in.key("actor") || !in.plainInt(&actor)) return std::nullopt;
  // Wants "t" straight after the actor, so a request that carries a seq gives none here and has to
  // go through parse.
  if (!in.take(',') || !in.key("t")) return std::nullopt;
  auto type = in.plainString();
  if (!type || *type != "master" || !in.take('}') || !in.done()) return std::nullopt;
  return actor;
}

std::string Codec::masterRelay(int actor, uint64_t seq) {
  // The fields in the order a JSON tree prints them (by name).
  char actorText[16], seqText[24];
  auto actorEnd = std::to_chars(actorText, actorText + sizeof actorText, actor).ptr;
  auto seqEnd = std::to_chars(seqText, seqText + sizeof seqText, seq).ptr;
  std::string out = R"({"actor":)";
  out.append(actorText, actorEnd);
  out.append(R"(,"seq":)");
  out.append(seqText, seqEnd);
  out.append(R"(,"t":"master"})");
  return out;
}

Codec::Json Codec::fromProperties(const eng::Properties& props) {
  // Starts as an object so that an empty table prints as {}; a default Json is null, which
  // toProperties refuses.
  Json json = Json::object();
  for (const auto& [key, value] : props) {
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
      // One flag, fraction, null, nested value or number outside int refuses the whole table.
      return std::nullopt;
    }
  }
  return props;
}

Codec::Json Codec::fromStream(const std::vector<eng::StreamValue>& values) {
  // Starts as an array for the same reason: no values must print as [], not null.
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
  // The library makes an object of a braced list whose elements are all pairs starting with a
  // text.
  return Json{
      {"actor", player.actor}, {"nick", player.nickname}, {"props", fromProperties(player.properties)}};
}

std::optional<eng::RoomPlayer> Codec::toPlayer(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  auto actor = intField(json, "actor");
  auto nick = textField(json, "nick");
  // The contains test must come first: indexing a const Json with an absent key is undefined
  // behaviour.
  auto props = json.contains("props") ? toProperties(json["props"]) : std::nullopt;
  if (!actor || !nick || !props) return std::nullopt;
  eng::RoomPlayer player;
  player.actor = *actor;
  player.nickname = *nick;
  player.properties = std::move(*props);
  return player;
}

Codec::Json Codec::fromRoom(const eng::RoomState& room) {
  // An explicit array, so a room without players still carries the [] that toRoom insists on.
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
    // One malformed player refuses the whole room, so a caller does not get a room with players
    // left out.
    if (!player) return std::nullopt;
    room.players.push_back(std::move(*player));
  }
  return room;
}

std::optional<std::string> Codec::textField(const Json& message, const char* key) {
  // On a Json that is not an object, find returns end, so the answer is none and nothing is
  // thrown.
  auto it = message.find(key);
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
  // Numbers do not stand in for flags: 0 and 1 give none.
  if (it == message.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace net
