#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/LobbyWatch.h"
#include "platform/SeededRandom.h"
#include "platform/ServiceTypes.h"
#include "platform/World.h"

// What the lobby pass reads of the room through a match: the players are taken anew only when
// something of them changed, and a player of the match counts as gone once he is out of the room.

namespace {

eng::RoomPlayer Player(int actor, const std::string& nick, const std::string& col, bool local = false) {
  return {actor, nick, {{"GameType", std::string("Ludo")}, {"col", col}, {"Avatar", 3}}, local};
}

TEST(LobbyWatchTest, PlayersAreTheSameOnlyWhenNothingOfThemChanged) {
  const std::vector<eng::RoomPlayer> kept = {Player(1, "Asha", "Red", true), Player(2, "Biju", "Blue")};
  struct Case {
    const char* what;
    std::vector<eng::RoomPlayer> now;
    bool same;
  };
  std::vector<Case> cases = {{"the same", kept, true}, {"one gone", {kept[0]}, false},
                             {"one more", kept, false}, {"another order", {kept[1], kept[0]}, false},
                             {"a new name", kept, false}, {"a new colour", kept, false},
                             {"a number turned text", kept, false}, {"another local player", kept, false},
                             {"another actor", kept, false}};
  cases[2].now.push_back(Player(3, "Chandu", "Green"));
  cases[4].now[1].nickname = "Bijoy";
  cases[5].now[1].properties["col"] = std::string("Yellow");
  cases[6].now[0].properties["Avatar"] = std::string("3");
  cases[7].now[1].isLocal = true;
  cases[8].now[1].actor = 4;
  for (const Case& c : cases) EXPECT_EQ(LobbyWatch::SamePlayers(kept, c.now), c.same) << c.what;
}

TEST(LobbyWatchTest, APlayerOfTheGameHasLeftOnceHeIsOutOfTheRoom) {
  eng::World w("", std::make_unique<eng::SeededRandom>(1));
  eng::RoomState room;
  room.players = {Player(1, "Asha", "Red", true), Player(2, "Biju", "Blue")};
  const eng::RoomPlayer gone = Player(3, "Chandu", "Green");
  eng::RoomPlayer otherGame = gone;
  otherGame.properties["GameType"] = std::string("Snake");
  eng::RoomPlayer noGame = gone;
  noGame.properties.erase("GameType");
  EXPECT_FALSE(LobbyWatch::Left(w, room, room.players[1], "Ludo"));
  EXPECT_TRUE(LobbyWatch::Left(w, room, gone, "Ludo"));
  // Only the players of the room's game are followed; one without a game belongs to no game.
  EXPECT_FALSE(LobbyWatch::Left(w, room, otherGame, "Ludo"));
  EXPECT_FALSE(LobbyWatch::Left(w, room, noGame, "Ludo"));
  EXPECT_TRUE(LobbyWatch::Left(w, room, noGame, ""));
}

}  // namespace
