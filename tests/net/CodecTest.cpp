/*
 * Checks the two ways Codec handles messages: a general one through a JSON tree, and direct
 * readers and writers for stream and master messages. The general tests cover refusals and round
 * trips of properties, stream values and rooms. The direct writers must produce exactly the text
 * the tree would print. The direct readers must agree with the tree or return nothing, and an
 * empty result means only that the general way has to decide, not that the message is bad.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "net/Codec.h"

using net::Codec;

TEST(Codec, RefusesTextThatIsNotAMessage) {
  const char* cases[] = {
      "",                      // nothing
      "{",                     // cut short
      "[1,2]",                 // not an object
      "\"t\"",                 // a bare text
      "{\"x\":1}",             // no type
      "{\"t\":3}",             // a type that is not a text
      "{\"t\":\"a\",}",        // trailing comma
      "{\"t\":\"\xff\xfe\"}",  // not UTF-8
      "{\"t\":\"a\"} {}",      // two values
  };
  for (const char* text : cases) {
    // Fresh for each text, so a reason left by an earlier refusal cannot pass for this one. The
    // pointer is optional, as the nesting test below shows.
    std::string why;
    EXPECT_FALSE(Codec::parse(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

TEST(Codec, RefusesDeepNestingButNotBracketsInTexts) {
  // The brackets balance and the text is valid JSON, so depth is the only ground for refusing it.
  std::string deep = "{\"t\":\"x\",\"a\":" + std::string(40, '[') + std::string(40, ']') + "}";
  EXPECT_FALSE(Codec::parse(deep));
  // The same 40 brackets inside a text must not count as nesting. The escaped quote after them
  // checks that the depth scan does not take it for the end of the text.
  std::string quoted = "{\"t\":\"x\",\"a\":\"" + std::string(40, '[') + "\\\"\"}";
  ASSERT_TRUE(Codec::parse(quoted));
}

TEST(Codec, PropertiesAndStreamValuesKeepTheirKinds) {
  eng::Properties props{{"col", std::string("Red")}, {"Avatar", 3}};
  auto back = Codec::toProperties(Codec::fromProperties(props));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, props);

  // The std::string wrapper keeps the literal from converting to bool inside the variant. true and
  // 0 stand side by side to show that truth values and numbers are not mixed up.
  std::vector<eng::StreamValue> values{std::string("Blue"), true, 0, -7};
  auto stream = Codec::toStream(Codec::fromStream(values));
  ASSERT_TRUE(stream);
  EXPECT_EQ(*stream, values);
}

TEST(Codec, RefusesValuesOfOtherKinds) {
  using Json = Codec::Json;
  // Properties hold texts and ints only, so true is refused here although a stream accepts it.
  // 4294967296 is 2 to the power 32 and would wrap to 0 if it were narrowed before the range
  // check.
  for (const char* text :
       {"{\"a\":1.5}", "{\"a\":true}", "{\"a\":null}", "{\"a\":[1]}", "{\"a\":4294967296}", "[]"})
    EXPECT_FALSE(Codec::toProperties(Json::parse(text))) << text;
  for (const char* text : {"[1.5]", "[null]", "[{}]", "[2147483648]", "{}"})
    EXPECT_FALSE(Codec::toStream(Json::parse(text))) << text;
  // The two ends of the int range are still accepted; 2147483648 above is one past the upper end.
  EXPECT_TRUE(Codec::toStream(Json::parse("[-2147483648, 2147483647]")));
}

TEST(Codec, RoomsRoundTripAndIncompleteRoomsAreRefused) {
  eng::RoomState room;
  room.name = "Friday";
  room.maxPlayers = 2;
  room.isVisible = false;
  room.properties = {{"Type", std::string("Snake")}};
  room.players = {{1, "Asha", {{"col", std::string("Red")}}, false}, {2, "Ravi", {}, false}};
  // The master is not the first player, so a reader that simply took the first one would be
  // caught.
  room.masterActor = 2;
  auto back = Codec::toRoom(Codec::fromRoom(room));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Friday");
  EXPECT_FALSE(back->isVisible);
  // Not set above, so this is the default of RoomState carried through the round trip.
  EXPECT_TRUE(back->isOpen);
  EXPECT_EQ(back->masterActor, 2);
  ASSERT_EQ(back->players.size(), 2u);
  EXPECT_EQ(back->players[0].nickname, "Asha");
  EXPECT_EQ(eng::PropertyText(back->players[0].properties, "col"), "Red");
  EXPECT_EQ(back->properties, room.properties);

  for (const char* key : {"name", "max", "open", "visible", "props", "players", "master"}) {
    // Built anew for each key, so exactly one field is missing at a time.
    auto json = Codec::fromRoom(room);
    json.erase(key);
    EXPECT_FALSE(Codec::toRoom(json)) << key;
  }
  auto json = Codec::fromRoom(room);
  // One incomplete player is enough to refuse the whole room.
  json["players"][1].erase("nick");
  EXPECT_FALSE(Codec::toRoom(json));
}

// What the general reading makes of a stream message: its values printed compactly and their count.
static std::pair<std::string, size_t> treeReading(const std::string& text) {
  auto msg = Codec::parse(text);
  EXPECT_TRUE(msg) << text;
  // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that returns a
  // value. This return keeps the empty result from being dereferenced.
  if (!msg) return {};
  EXPECT_EQ((*msg)["t"], "stream") << text;
  EXPECT_TRUE(Codec::toStream((*msg)["values"])) << text;
  return {Codec::text((*msg)["values"]), (*msg)["values"].size()};
}

TEST(Codec, PlainStreamTicksReadAsTheirJsonTreeDoes) {
  const char* cases[] = {
      R"({"t":"stream","values":["t,4,f,n,device-1,100123"]})",  // the game's roll record
      R"({"values":["Red",true],"t":"stream"})",                 // fields in either order
      " {\r\n\t\"t\" : \"stream\" ,\"values\":[false,0,-7]} ",   // space between fields
      R"({"t":"stream","values":[]})",
      R"({"t":"stream","values":[-2147483648,2147483647]})",
      "{\"t\":\"stream\",\"values\":[\"B\xc3\xa4r \xe0\xa4\xb2\xf0\x9f\x8e\xb2\x7f\"]}",  // UTF-8, DEL
  };
  for (const char* text : cases) {
    auto tick = Codec::readStream(text);
    ASSERT_TRUE(tick) << text;
    auto [values, count] = treeReading(text);
    // The direct reader hands back the values as text, not as parsed values, so they are compared
    // with the tree's compact printing.
    EXPECT_EQ(tick->values, values) << text;
    EXPECT_EQ(tick->count, count) << text;
  }
}

// Several of these are valid messages that the tree reads well. They are left out because the text
// of their values could differ from what the tree prints: [ "a"] would lose its space and -0 would
// become 0. The others are not JSON, are not plain stream messages or hold values a stream cannot
// carry.
TEST(Codec, StreamTicksOutOfTheOrdinaryAreLeftToTheGeneralReading) {
  const char* cases[] = {
      R"({"t":"stream","values":["a\u0062"]})",    // an escape: printed otherwise by a tree
      R"({"t":"stream","values":["a\"b"]})",       // an escaped quote
      "{\"t\":\"stream\",\"values\":[\"a\tb\"]}",  // a raw control character (not JSON)
      R"({"t":"stream","values":[ "a"]})",         // space inside the values
      R"({"t":"stream","values":[1.0]})",          // a fraction
      R"({"t":"stream","values":[1e2]})",          // an exponent
      R"({"t":"stream","values":[-0]})",           // a zero a tree prints as 0
      R"({"t":"stream","values":[01]})",           // a leading zero (not JSON)
      R"({"t":"stream","values":[2147483648]})",   // beyond int
      R"({"t":"stream","values":[null]})",
      R"({"t":"stream","values":[[1]]})",
      R"({"t":"stream","values":[tru]})",
      R"({"t":"stream","values":[1,]})",
      R"({"t":"stream","values":"x"})",
      R"({"t":"stream"})",
      R"({"values":[1]})",
      R"({"t":"join","values":[1]})",
      R"({"t":"stream","values":[1],"x":1})",                  // another field
      R"({"t":"stream","values":[1],"values":[2]})",           // a field twice
      R"({"t":"stream","values":[1]} x)",                      // text after the object
      R"({"t":"stream","values":[1])",                         // cut short
      "{\"t\":\"stream\",\"values\":[\"\xc0\x80\"]}",          // an overlong form
      "{\"t\":\"stream\",\"values\":[\"\xed\xa0\x80\"]}",      // a surrogate
      "{\"t\":\"stream\",\"values\":[\"\xf4\x90\x80\x80\"]}",  // past U+10FFFF
      "{\"t\":\"stream\",\"values\":[\"\xe2\x82\"]}",          // a sequence cut short
  };
  // Only the absence of a result is checked; what the general way makes of each text is not part
  // of this test.
  for (const char* text : cases) EXPECT_FALSE(Codec::readStream(text)) << text;
}

TEST(Codec, StreamRelayIsTheTextOfItsJsonTree) {
  // The second sequence number does not fit in 32 bits, so a narrowed one would show in the text.
  for (auto [actor, seq, values] :
       {std::tuple{1, uint64_t{1}, "[]"}, std::tuple{16, uint64_t{123456789012}, R"(["r,5,1,f",7,true])"}}) {
    // The order in which the tree is built does not matter, because its fields print
    // alphabetically. Actor 1, values [] and sequence 1 give
    // {"actor":1,"seq":1,"t":"stream","values":[]}.
    Codec::Json tree = {
        {"t", "stream"}, {"actor", actor}, {"values", Codec::Json::parse(values)}, {"seq", seq}};
    EXPECT_EQ(Codec::streamRelay(actor, values, seq), Codec::text(tree));
  }
}

TEST(Codec, RelayedTicksReadAsTheirJsonTreeDoes) {
  // 9223372036854775807 is the largest sequence number the direct reader takes; one more is
  // refused in the next test, although the type is unsigned.
  const std::tuple<int, uint64_t, const char*> cases[] = {
      {1, 1, R"(["t,4,f,n,device-1,100123"])"},  // the game's roll record
      {2, 123456789012, R"(["Red",true,false,0,-7])"},
      {-3, 0, "[]"},
      {2147483647, 9223372036854775807u, "[-2147483648,2147483647]"},
      {1, 5, "[\"B\xc3\xa4r \xe0\xa4\xb2\xf0\x9f\x8e\xb2\x7f\"]"},  // UTF-8, DEL
  };
  for (auto [actor, seq, values] : cases) {
    const std::string text = Codec::streamRelay(actor, values, seq);
    auto tick = Codec::readRelay(text);
    ASSERT_TRUE(tick) << text;
    auto tree = Codec::parse(text);
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(tick->actor, Codec::intField(*tree, "actor")) << text;
    EXPECT_EQ(tick->seq, (*tree)["seq"].get<uint64_t>()) << text;
    // Unlike readStream, this reader returns parsed values, so they are compared with toStream
    // rather than with printed text.
    EXPECT_EQ(tick->values, Codec::toStream((*tree)["values"])) << text;
  }
}

TEST(Codec, RelayedTicksOutOfTheOrdinaryAreLeftToTheGeneralReading) {
  // The direct reader takes only the exact layout streamRelay writes: four fields in alphabetical
  // order and no spaces. A changed order or a single space is therefore enough to send a valid
  // message the general way.
  const char* cases[] = {
      R"({"actor":1,"seq":2,"t":"stream","values":["a\u0062"]})",   // an escape
      R"({"actor":1,"seq":2,"t":"stream","values":[1.5]})",         // a fraction
      R"({"actor":1,"seq":2,"t":"stream","values":[null]})",        // no stream value
      R"({"actor":1,"seq":2,"t":"stream","values":[2147483648]})",  // beyond int
      R"({"actor":1,"seq":-2,"t":"stream","values":[]})",           // a negative place
      R"({"actor":1,"seq":02,"t":"stream","values":[]})",           // a leading zero
      R"({"actor":1,"seq":9223372036854775808,"t":"stream","values":[]})",  // beyond int64
      R"({"actor":1,"seq":2.0,"t":"stream","values":[]})",
      R"({"actor":2147483648,"seq":2,"t":"stream","values":[]})",
      R"({"seq":2,"actor":1,"t":"stream","values":[]})",  // another order
      R"({"actor":1, "seq":2,"t":"stream","values":[]})",  // a space
      R"({"actor":1,"seq":2,"t":"chat","values":[]})",
      R"({"actor":1,"seq":2,"t":"stream","values":[],"x":1})",
      R"({"actor":1,"seq":2,"t":"stream","values":[]} )",
      R"({"actor":1,"seq":2,"t":"stream","values":[1,]})",
      R"({"t":"stream","values":[1]})",  // a tick as a client sends it
  };
  for (const char* text : cases) EXPECT_FALSE(Codec::readRelay(text)) << text;
}

TEST(Codec, StreamTextIsTheTextOfItsJsonTree) {
  using V = std::vector<eng::StreamValue>;
  // These include texts that need escaping and one with a broken UTF-8 byte. The test does not say
  // how such a byte is written, only that both writers treat it alike.
  const V cases[] = {
      {},
      {std::string("t,4,f,n,device-1,100123")},
      {std::string("Red"), true, false, 0, -7, -2147483647 - 1, 2147483647},
      {std::string("a\"b"), std::string("back\\slash"), std::string("tab\there"), std::string("\x01")},
      {std::string("B\xc3\xa4r \xf0\x9f\x8e\xb2\x7f"), std::string("bad \xc3 byte"), std::string()},
  };
  for (const V& values : cases) {
    const Codec::Json tree = {{"t", "stream"}, {"values", Codec::fromStream(values)}};
    EXPECT_EQ(Codec::streamText(values), Codec::text(tree));
  }
}

TEST(Codec, MasterRequestIsTheTextOfItsJsonTree) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, and the
  // list needs one common type.
  for (int actor : {1, 0, -5, 2147483647, -2147483647 - 1})
    EXPECT_EQ(Codec::masterText(actor), Codec::text({{"t", "master"}, {"actor", actor}})) << actor;
}

TEST(Codec, MasterRequestsReadAndMasterEventsWrittenAsTheirJsonTreeDoes) {
  for (int actor : {1, 0, -5, 2147483647, -2147483647 - 1}) {
    // Compared as an optional, so actor 0 must come back as a held 0 and not as an empty result.
    EXPECT_EQ(Codec::readMasterRequest(Codec::masterText(actor)), actor) << actor;
    // The sequence runs from 0 to the int64 maximum, the same upper end the direct readers accept.
    for (uint64_t seq : {uint64_t{0}, uint64_t{17}, uint64_t{9223372036854775807u}})
      EXPECT_EQ(Codec::masterRelay(actor, seq), Codec::text({{"t", "master"}, {"actor", actor}, {"seq", seq}}))
          << actor << " " << seq;
  }
  // Any other form goes the general way, which reads it (or refuses it) on its own.
  const char* others[] = {
      R"({"t":"master","actor":1})",            // another order
      R"({"actor":1,"t":"master","x":1})",      // another field
      R"({"actor":1,"seq":2,"t":"master"})",    // the room's event, not a request
      R"({"actor":1.5,"t":"master"})",          // not a whole number
      R"({"actor":2147483648,"t":"master"})",   // beyond int
      R"({"actor":"1","t":"master"})",          // a text
      R"({"actor":1,"t":"stream"})",            // another type
      R"({"actor":1,"t":"master"} )",           // something after
      R"( {"actor":1,"t":"master"})",           // something before
      R"({"actor":1,"t":"mas\u0074er"})",      // an escape
  };
  // An empty optional is the refusal; a request for actor 0 would count as true here.
  for (const char* text : others) EXPECT_FALSE(Codec::readMasterRequest(text)) << text;
}

TEST(Codec, MasterEventsReadAsTheirJsonTreeDoes) {
  for (auto [actor, seq] : {std::pair<int, uint64_t>{1, 1}, {-4, 0}, {2147483647, 9223372036854775807u}}) {
    // Built through the tree rather than masterRelay, so a mistake shared by the direct writer and
    // reader cannot hide.
    const std::string text = Codec::text({{"t", "master"}, {"actor", actor}, {"seq", seq}});
    auto event = Codec::readMaster(text);
    ASSERT_TRUE(event) << text;
    EXPECT_EQ(event->actor, actor) << text;
    EXPECT_EQ(event->seq, seq) << text;
  }
  const char* others[] = {
      R"({"actor":1,"seq":2,"t":"master","x":1})",  // another field
      R"({"actor":1,"t":"master"})",                // no place among the room's events
      R"({"seq":2,"actor":1,"t":"master"})",        // another order
      R"({"actor":1.0,"seq":2,"t":"master"})",
      R"({"actor":1,"seq":2,"t":"masters"})",
      R"({"actor":1,"seq":2,"t":"master"} )",
      R"({"actor":1,"seq":2,"t":"stream","values":[]})",
  };
  // The type is matched to its closing quote, so "masters" is refused even though it starts with
  // "master".
  for (const char* text : others) EXPECT_FALSE(Codec::readMaster(text)) << text;
}
