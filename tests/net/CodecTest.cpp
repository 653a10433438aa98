/*
 * Pins down how Codec turns JSON into the game's values and back. Parsing and the "to" conversions
 * give an empty result for input of the wrong shape instead of repairing it, and a "from" followed
 * by its "to" must return an equal value.
 */
#include <gtest/gtest.h>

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
    // Fresh for each text, so an earlier reason cannot satisfy the check below.
    std::string why;
    EXPECT_FALSE(Codec::parse(text, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

TEST(Codec, RefusesDeepNestingButNotBracketsInTexts) {
  std::string deep = "{\"t\":\"x\",\"a\":" + std::string(40, '[') + std::string(40, ']') + "}";
  EXPECT_FALSE(Codec::parse(deep));
  // The brackets are never closed and an escaped quote follows them, so a depth check that ignores
  // texts, or ends them at that quote, would fail here.
  std::string quoted = "{\"t\":\"x\",\"a\":\"" + std::string(40, '[') + "\\\"\"}";
  ASSERT_TRUE(Codec::parse(quoted));
}

TEST(Codec, PropertiesAndStreamValuesKeepTheirKinds) {
  eng::Properties props{{"col", std::string("Red")}, {"Avatar", 3}};
  auto back = Codec::toProperties(Codec::fromProperties(props));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, props);

  // Variant equality compares the kind too: true coming back as 1 would fail.
  std::vector<eng::StreamValue> values{std::string("Blue"), true, 0, -7};
  auto stream = Codec::toStream(Codec::fromStream(values));
  ASSERT_TRUE(stream);
  EXPECT_EQ(*stream, values);
}

TEST(Codec, RefusesValuesOfOtherKinds) {
  using Json = Codec::Json;
  // 4294967296 is 2^32, which would wrap to 0 in a 32-bit int. Properties also refuse booleans,
  // which streams accept.
  for (const char* text :
       {"{\"a\":1.5}", "{\"a\":true}", "{\"a\":null}", "{\"a\":[1]}", "{\"a\":4294967296}", "[]"})
    EXPECT_FALSE(Codec::toProperties(Json::parse(text))) << text;
  for (const char* text : {"[1.5]", "[null]", "[{}]", "[2147483648]", "{}"})
    EXPECT_FALSE(Codec::toStream(Json::parse(text))) << text;
  // Both ends of the 32-bit range still fit.
  EXPECT_TRUE(Codec::toStream(Json::parse("[-2147483648, 2147483647]")));
}

TEST(Codec, RoomsRoundTripAndIncompleteRoomsAreRefused) {
  eng::RoomState room;
  room.name = "Friday";
  room.maxPlayers = 2;
  room.isVisible = false;
  room.properties = {{"Type", std::string("Snake")}};
  room.players = {{1, "Asha", {{"col", std::string("Red")}}, false}, {2, "Ravi", {}, false}};
  // Not the first player, so a master guessed from the list order would show.
  room.masterActor = 2;
  auto back = Codec::toRoom(Codec::fromRoom(room));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Friday");
  EXPECT_FALSE(back->isVisible);
  EXPECT_TRUE(back->isOpen);
  EXPECT_EQ(back->masterActor, 2);
  ASSERT_EQ(back->players.size(), 2u);
  EXPECT_EQ(back->players[0].nickname, "Asha");
  EXPECT_EQ(eng::PropertyText(back->players[0].properties, "col"), "Red");
  EXPECT_EQ(back->properties, room.properties);

  for (const char* key : {"name", "max", "open", "visible", "props", "players", "master"}) {
    // Built anew each time, so exactly one key is missing.
    auto json = Codec::fromRoom(room);
    json.erase(key);
    EXPECT_FALSE(Codec::toRoom(json)) << key;
  }
  auto json = Codec::fromRoom(room);
  // One incomplete player is enough to refuse the whole room.
  json["players"][1].erase("nick");
  EXPECT_FALSE(Codec::toRoom(json));
}
