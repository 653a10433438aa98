/*
 * Checks the static LobbyWatch helpers on hand-built rooms, with no room service running. Player
 * makes the players that the tests compare with SamePlayers or look for in a room with Left and
 * AnyLeft. The remaining test follows a record through its life: Ran notes a finished pass,
 * Unchanged compares a coming pass with it, and Forget drops it. Calls there depend on order,
 * since a later Ran replaces what an earlier one noted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "match/MatchColors.h"
#include "online/LobbyWatch.h"
#include "platform/Object.h"
#include "platform/SeededRandom.h"
#include "platform/ServiceTypes.h"
#include "platform/World.h"

// What the lobby pass reads of the room through a match: the players are taken anew only when
// something of them changed, and a player of the match counts as gone once he is out of the room.

namespace {

// Each player starts with GameType "Ludo" and the number 3 as Avatar, so a test that needs another
// game or value changes its own copy.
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
  // Rows that begin with a plain copy of kept get their one difference below, by index. Inserting
  // or moving a row means renumbering those edits.
  std::vector<Case> cases = {{"the same", kept, true}, {"one gone", {kept[0]}, false},
                             {"one more", kept, false}, {"another order", {kept[1], kept[0]}, false},
                             {"a new name", kept, false}, {"a new colour", kept, false},
                             {"a number turned text", kept, false}, {"another local player", kept, false},
                             {"another actor", kept, false}};
  cases[2].now.push_back(Player(3, "Chandu", "Green"));
  cases[4].now[1].nickname = "Bijoy";
  cases[5].now[1].properties["col"] = std::string("Yellow");
  // The number 3 and the text "3" must count as different, so a property's type matters as well as
  // how it reads.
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
  // These copies keep actor 3, who is not in the room, and differ from gone only in GameType, so
  // the game alone decides their result.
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

// The pass on a board is left out only while the room service counts its changes and nothing the
// pass reads differs from what the last pass that ran read and left.
TEST(LobbyWatchTest, APassOnABoardIsLeftOutOnlyWhileNothingItReadsChanged) {
  eng::World w("", std::make_unique<eng::SeededRandom>(1));
  w.makeCurrent();
  // A Pass holds the addresses of the scene name and the room, so these locals have to live as
  // long as the passes built from them.
  const std::string ludo = MatchColors::LudoScene, snakes = MatchColors::SnakeScene,
                    menu = MatchColors::MenuScene;
  // Both rooms are default-made with equal contents, so only their addresses tell them apart in
  // the "another room" row.
  eng::RoomState room, otherRoom;
  const std::vector<std::string> order = {"Red", "Blue"};
  std::vector<eng::ObjRef> rows = {w.create("row 1"), w.create("row 2")};
  // The baseline pass. Each table row that expects false changes one thing from it, for example
  // the first number from 7 to 8, so a failure points to a single input.
  const LobbyWatch::Pass ran{7, 2, &room, &ludo, false, true};

  struct Case {
    const char* what;
    LobbyWatch::Pass now;
    std::vector<std::string> order;
    bool leftOut;
  };
  const Case cases[] = {
      {"nothing changed", ran, order, true},
      {"the room changed", {8, 2, &room, &ludo, false, true}, order, false},
      {"the match's players were taken anew", {7, 3, &room, &ludo, false, true}, order, false},
      {"another room", {7, 2, &otherRoom, &ludo, false, true}, order, false},
      {"another board", {7, 2, &room, &snakes, false, true}, order, false},
      {"a random match now", {7, 2, &room, &ludo, true, true}, order, false},
      {"no longer the room's creator", {7, 2, &room, &ludo, false, false}, order, false},
      {"a colour blocked since", {7, 2, &room, &ludo, false, true, 1}, order, false},
      {"the turn order changed since", ran, {"Red"}, false},
  };
  LobbyWatch::Ran(w, ran, true, order, rows.size());
  for (const Case& c : cases) EXPECT_EQ(LobbyWatch::Unchanged(w, c.now, c.order, rows), c.leftOut) << c.what;

  // What the last pass left must still be there: its rows, all of them.
  EXPECT_FALSE(LobbyWatch::Unchanged(w, ran, order, {rows[0]})) << "a row fewer";
  eng::Object* second = rows[1].get();
  w.destroy(second);
  w.step(0.02);
  // The list still has two entries, matching the noted count, so only the destroyed row can make
  // this false.
  EXPECT_FALSE(LobbyWatch::Unchanged(w, ran, order, rows)) << "a row destroyed";
  // With the dead row dropped, the Ran calls below note one live row, and the rows can no longer
  // be the reason for a false.
  rows.pop_back();

  struct Kept {
    const char* what;
    LobbyWatch::Pass ran;
    bool nobodyLeft;
    bool forgotten;
  };
  const Kept kept[] = {
      {"a player had left", ran, false, false},
      {"in the menu", {7, 2, &room, &menu, false, true}, true, false},
      {"a service that counts nothing", {0, 2, &room, &ludo, false, true}, true, false},
      {"a player was taken out since", ran, true, true},
  };
  // The same pass is noted and then asked about, so no input differs. The refusal has to come from
  // how the pass ended, what it held, or Forget.
  for (const Kept& k : kept) {
    LobbyWatch::Ran(w, k.ran, k.nobodyLeft, order, rows.size());
    // Forget comes after Ran, because Ran would otherwise set a new record.
    if (k.forgotten) LobbyWatch::Forget(w);
    EXPECT_FALSE(LobbyWatch::Unchanged(w, k.ran, order, rows)) << k.what;
  }
  // The counter-check: the same order and single row are accepted once noted again, even after
  // Forget.
  LobbyWatch::Ran(w, ran, true, order, rows.size());
  EXPECT_TRUE(LobbyWatch::Unchanged(w, ran, order, rows));
}

TEST(LobbyWatchTest, AnyLeftFindsAPlayerOfTheGameOutOfTheRoom) {
  eng::World w("", std::make_unique<eng::SeededRandom>(1));
  eng::RoomState room;
  room.players = {Player(1, "Asha", "Red", true), Player(2, "Biju", "Blue")};
  // A copy, so adding Chandu to the match below leaves the room with its two players.
  std::vector<eng::RoomPlayer> match = room.players;
  EXPECT_FALSE(LobbyWatch::AnyLeft(w, room, match, "Ludo"));
  match.push_back(Player(3, "Chandu", "Green"));
  EXPECT_TRUE(LobbyWatch::AnyLeft(w, room, match, "Ludo"));
  EXPECT_FALSE(LobbyWatch::AnyLeft(w, room, match, "Snake")) << "he played another game";
}

}  // namespace
