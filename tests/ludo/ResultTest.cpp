/*
 * Finishes colours by putting their ghutis on the final cells and checks the rank labels, the turn
 * block and the rows of the result panel. A colour counts once all four of its ghutis are
 * finished, and the match ends when a single colour is left. The panel then lists the finishers in
 * order, followed by the colour left over. Local rows show the colour and its ghuti picture,
 * online rows the player's name and avatar.
 */
#include "LudoFixture.h"

namespace {

using Names = std::vector<std::string>;

// The rank label under a home area ("" when it has none).
std::string label(LudoBoard& b, const std::string& area) {
  // The label is not found by name: the first child whose own first child carries a text is taken.
  for (eng::Object* c : b.h.find(area)->children())
    if (c->child(0) && c->child(0)->text) return c->child(0)->text->text;
  return "";
}

// What one line of the result panel shows, copied out as plain strings for comparison.
struct Row {
  std::string text, picture, badge;  // badge "" when hidden
};

std::vector<Row> rows(LudoBoard& b) {
  std::vector<Row> out;
  for (eng::Object* r : b.h.find("SpawnPanel")->children()) {
    // The badge hangs below the picture (child 0), while the name is child 1 of the row.
    eng::Object* badge = r->child(0)->child(0);
    out.push_back({r->child(1)->text->text, r->child(0)->image->sprite.name,
                   badge->activeSelf() ? badge->image->sprite.name : ""});
  }
  return out;
}

void expectRows(LudoBoard& b, const std::vector<Row>& want) {
  std::vector<Row> got = rows(b);
  // Has to be an ASSERT, since the loop indexes both lists by the wanted size.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << "row " << i;
    EXPECT_EQ(got[i].picture, want[i].picture) << "row " << i;
    EXPECT_EQ(got[i].badge, want[i].badge) << "row " << i;
  }
}

TEST(LudoResults, InATwoColourMatchTheFirstFinisherEndsItWithTheRankedPanel) {
  LudoBoard b({"Red", "Blue"});
  for (const char* g : {"Red1", "Red2", "Red3"}) b.place(g, 58);
  // One exact 3 short of Red's final cell: 55 + 3 = 58.
  b.place("Red4", 55);
  b.place("Blue1", 10);
  b.place("Blue2", 10);
  b.h.frames(2);
  ASSERT_FALSE(b.h.world().findAllWithTag("Count").empty()) << "the Blue pair shows its badge";
  EXPECT_TRUE(b.results().winners.empty()) << "three finished ghutis do not finish a colour";
  b.roll(3);
  ASSERT_TRUE(b.h.runUntil([&] { return b.h.find("WinnerPanel")->activeSelf(); }, 3));
  // The winners are kept by the name of their home area, the blocked colours by the bare colour.
  EXPECT_EQ(b.results().winners, Names{"RedArea"});
  EXPECT_EQ(label(b, "RedArea"), "1st");
  // Blue is ranked second in the panel but gets no label on the board, as it never finished.
  EXPECT_EQ(label(b, "BlueArea"), "");
  EXPECT_EQ(DiceAndTurn::blockedColors(), Names{"Red"});
  EXPECT_TRUE(b.results().GameOver);
  expectRows(b, {{"Red", "ghuti/Red", "rank/1"}, {"Blue", "ghuti/Blue", "rank/2"}});
  // Gives a repeated build or a second fanfare time to show up in the counts below.
  b.h.frames(30);
  EXPECT_TRUE(b.h.world().findAllWithTag("Count").empty());
  EXPECT_TRUE(b.h.world().findAllWithTag("Alert").empty());
  EXPECT_EQ(b.h.sound().effectCount("fanfare"), 1u);
  EXPECT_EQ(rows(b).size(), 2u) << "the panel is built once";
  // Compared with the count before the tap, because the winning roll has already been heard.
  size_t dice = b.h.sound().effectCount("dice");
  b.roll(4);
  EXPECT_EQ(b.h.sound().effectCount("dice"), dice) << "no roll after the match";
}

// The result controller rests while no ghuti finishes and places a colour in the frame its last
// ghuti finishes, as looking every frame would.
TEST(LudoResults, AColourIsPlacedInTheFrameItsLastGhutiFinishes) {
  // With three colours the first finisher does not end the match, so placing a colour is seen
  // apart from the panel.
  LudoBoard b({"Red", "Blue", "Yellow"});
  for (const char* g : {"Red1", "Red2", "Red3"}) b.place(g, 58);
  b.place("Red4", 57);
  b.h.frames(2);
  EXPECT_TRUE(b.results().asleep());
  EXPECT_TRUE(b.results().winners.empty());
  b.roll(1);
  // Stops in the very frame that sets GotOver. No further frame is run before the checks, so a
  // placing that came one frame late would fail them.
  ASSERT_TRUE(b.h.runUntil([&] { return b.data("Red4").GotOver; }, 2));
  EXPECT_EQ(b.results().winners, Names{"RedArea"});
  EXPECT_EQ(DiceAndTurn::blockedColors(), Names{"Red"});
  EXPECT_FALSE(b.h.find("WinnerPanel")->activeSelf()) << "two colours still play";
  EXPECT_TRUE(b.results().asleep());
}

TEST(LudoResults, InAFourColourMatchTheThirdFinisherEndsItAndTheFourthPlaceHasNoBadge) {
  LudoBoard b({"Red", "Blue", "Yellow", "Green"});
  // Blue is put down before Red and still ranks second, so the order of placing does not decide a
  // tie. The final cells are 64 for Blue, 58 for Red and 70 for Yellow.
  for (const char* g : {"Blue1", "Blue2", "Blue3", "Blue4"}) b.place(g, 64);
  for (const char* g : {"Red1", "Red2", "Red3", "Red4"}) b.place(g, 58);
  for (const char* g : {"Yellow1", "Yellow2", "Yellow3"}) b.place(g, 70);
  b.place("Yellow4", 69);
  b.h.frames(2);
  EXPECT_EQ(b.results().winners, (Names{"RedArea", "BlueArea"})) << "same frame: Red before Blue";
  EXPECT_EQ(label(b, "RedArea"), "1st");
  EXPECT_EQ(label(b, "BlueArea"), "2nd");
  EXPECT_FALSE(b.h.find("WinnerPanel")->activeSelf());
  // Red is still on turn although it has finished. Its 5 moves nothing, the turn passes after
  // about a second, and blocked Blue is skipped in favour of Yellow.
  b.roll(5);
  ASSERT_TRUE(b.h.runUntil([&] { return b.turn().IsTurnOf == "Yellow"; }, 1.2)) << "Red, finished, passes";
  // 69 + 1 = 70 finishes Yellow as the third of four colours.
  b.roll(1);
  ASSERT_TRUE(b.h.runUntil([&] { return b.h.find("WinnerPanel")->activeSelf(); }, 2));
  EXPECT_EQ(label(b, "YellowArea"), "3rd");
  expectRows(b, {{"Red", "ghuti/Red", "rank/1"},
                 {"Blue", "ghuti/Blue", "rank/2"},
                 {"Yellow", "ghuti/Yellow", "rank/3"},
                 {"Green", "ghuti/Green", ""}});
}

TEST(LudoResults, OnlineRowsShowThePlayersNamesAndTheLastRowAlwaysHasItsBadge) {
  struct Case {
    const char* what;
    Names colors;
    std::vector<Row> want;
  };
  // When the opponent has left, the panel still has two rows: the only colour fills both, the
  // second time with the badge for rank 2.
  const Case cases[] = {
      {"two players", {"Red", "Blue"}, {{"Ann", "avatar/1", "rank/1"}, {"Bob", "avatar/2", "rank/2"}}},
      {"the opponent has left", {"Red"}, {{"Ann", "avatar/1", "rank/1"}, {"Ann", "avatar/1", "rank/2"}}},
  };
  for (const Case& c : cases) {
    LudoBoard b(c.colors, {.beforeLoad = [] {
                  MultiPlayer::IsMultiplayer() = true;
                  MultiPlayer::MineIs() = "Red";
                }});
    // This setup creates no multiplayer controller, so names and pictures are entered by hand
    // after the load and before the match ends.
    b.results().PlayerNames = {{"Red", "Ann"}, {"Blue", "Bob"}};
    b.results().tags = {{"Red", {"avatar/1", "avatar/1"}}, {"Blue", {"avatar/2", "avatar/2"}}};
    for (const char* g : {"Red1", "Red2", "Red3", "Red4"}) b.place(g, 58);
    b.h.frames(2);
    ASSERT_TRUE(b.h.find("WinnerPanel")->activeSelf()) << c.what;
    expectRows(b, c.want);
    EXPECT_EQ(b.h.sound().effectCount("fanfare"), 1u) << c.what;
  }
}

TEST(LudoResults, OnlineTheRoomsPlayersGiveTheirColoursRowsTheirNameAndAvatarOnce) {
  // The controller can be used inside beforeLoad because the fixture creates it before calling
  // that function.
  LudoBoard b({"Red", "Blue"}, {.multiPlayer = true, .beforeLoad = [] {
                                  MultiPlayer::IsMultiplayer() = true;
                                  MultiPlayer::MineIs() = "Blue";
                                  MultiPlayer::multiPlayer()->AllPlayers = {
                                      {1, "Ann", {{"col", std::string("Red")}, {"Avatar", 3}}, false},
                                      {2, "Bob", {{"col", std::string("Blue")}}, true}};
                                }});
  b.h.frame();
  EXPECT_EQ(b.results().PlayerNames["Red"], "Ann");
  EXPECT_EQ(b.results().tags["Red"].name, "avatar/3");
  EXPECT_EQ(b.results().tags["Blue"].name, "ghuti/Blue") << "no avatar number: the colour's ghuti";
  // Both values change after the entries were made; the next frame must not copy them, and the
  // panel at the end still shows "Ann" with avatar 3.
  MultiPlayer::multiPlayer()->AllPlayers[0].nickname = "Anna";
  MultiPlayer::multiPlayer()->AllPlayers[0].properties["Avatar"] = 4;
  b.h.frame();
  EXPECT_EQ(b.results().PlayerNames["Red"], "Ann") << "an entry once made stays";
  for (const char* g : {"Red1", "Red2", "Red3", "Red4"}) b.place(g, 58);
  b.h.frames(2);
  ASSERT_TRUE(b.h.find("WinnerPanel")->activeSelf());
  expectRows(b, {{"Ann", "avatar/3", "rank/1"}, {"Bob", "ghuti/Blue", "rank/2"}});
}

TEST(LudoResults, ChangeTurnNowPassesTheTurnEvenAfterASix) {
  LudoBoard b({"Red", "Blue"});
  b.place("Red1", 10);
  b.place("Red2", 20);
  b.rollAndShow(6);
  ASSERT_TRUE(b.choose("Red1"));
  // The six has been played and Red keeps the turn, which is the state the call below has to
  // override.
  ASSERT_TRUE(b.settle());
  ASSERT_EQ(b.turn().IsTurnOf, "Red");
  // No frame runs between the call and the checks, so the turn must pass and the roll be cleared
  // within the call itself.
  b.results().ChangeTurnNow();
  EXPECT_EQ(b.turn().IsTurnOf, "Blue");
  EXPECT_EQ(b.turn().DestValue, 0);
}

}  // namespace
