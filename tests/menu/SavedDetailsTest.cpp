/*
 * Drives the menu through its test fixture and checks that seat details and online player details
 * survive the trip through their text files. The seat tests use or damage the seat file, load the
 * menu again, and compare what the seats show with the shared static state of DiceAndTurn,
 * DiceAndTurnSnake, MachineAI and SceneManagementGame. Seat details are read while the menu loads,
 * so their file must be in place before LoadMenu; the online details are read later, when
 * GetFileDetails is called. Static state and files carry over from one round of a loop to the
 * next, so each round sets up what it depends on.
 */
#include <array>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "snakes/DiceAndTurnSnake.h"
#include "tests/menu/MenuFixture.h"

namespace {

// Order of the seat records in the file and of the expected arrays below, so index i means the
// same seat in both. It is also the standard turn order.
const Colors kAll{"Red", "Blue", "Yellow", "Green"};
// One record per seat, each closed by a semicolon, with name, avatar position and player type
// parted by backquotes. An empty name still keeps its place, as in Blue's record.
const std::string kWorkedLine = "Ace`0`PLAYER;`3`COMPUTER;`1`NONE;Star`5`PLAYER;\n";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD, what stands for broken UTF-8

// The replacement character takes three bytes, so the std::string(count, char) form used elsewhere
// cannot repeat it. A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

using SavedDetailsTest = MenuFixture;

TEST_F(SavedDetailsTest, WorkedSeatsAreWrittenByteForByteAndComeBackOnTheNextMenu) {
  LoadMenu();
  // An older, longer file is replaced whole.
  WriteRaw(SeatFile(), std::string(300, 'x') + "\n");
  ASSERT_TRUE(h.type("RedName", "Ace"));
  ASSERT_TRUE(h.type("GreenName", "Star"));
  // Button names count from 1 and saved positions from 0, so these taps must be saved as 0, 3, 1
  // and 5.
  for (const char* avatar : {"RedAvatar1", "BlueAvatar4", "YellowAvatar2", "GreenAvatar6"})
    ASSERT_TRUE(h.tap(avatar));
  SetType("Blue", "COMPUTER");
  SetType("Yellow", "NONE");
  // Switched off and on again: the turn order changes, the saved seat does not.
  SetType("Red", "COMPUTER");
  SetType("Red", "NONE");
  SetType("Red", "PLAYER");
  ASSERT_TRUE(h.tap("StartButton"));

  EXPECT_EQ(ReadRaw(SeatFile()), kWorkedLine);
  EXPECT_FALSE(std::filesystem::exists(SeatFile() + ".new")) << "no half-written file is left behind";
  EXPECT_EQ(SceneManagementGame::PlayerNames().at("Red"), "Ace");
  // Yellow is out as NONE, and Red left the order and rejoined at its end. The file still lists
  // Red first because its records go by seat, not by turn.
  EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Blue", "Green", "Red"}));

  FinishFade();
  LoadMenu();
  const std::array<std::string, 4> names{"Ace", "", "", "Star"},
      types{"PLAYER", "COMPUTER", "NONE", "PLAYER"};
  const std::array<int, 4> avatars{0, 3, 1, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Name(kAll[i]), names[i]);
    EXPECT_EQ(Type(kAll[i]), types[i]);
    EXPECT_EQ(MarkedAvatar(kAll[i]), avatars[i]);
  }
  EXPECT_EQ(DiceAndTurn::colors(), (Colors{"Red", "Blue", "Green"})) << "the standard order comes back";
  EXPECT_EQ(DiceAndTurnSnake::colors(), DiceAndTurn::colors());
  // The player type has to reach MachineAI as well as the seat's own display, or Blue would look
  // like a computer without being played as one.
  EXPECT_EQ(MachineAI::UnderMachine(), Colors{"Blue"});
  EXPECT_TRUE(DiceAndTurn::MachineInvolved() && DiceAndTurnSnake::MachineInvolved());
  // Sprites are named from 1, so saved position 3 shows the sprite named 4.
  EXPECT_EQ(SceneManagementGame::PlayerImage().at("Blue")->name, "4");
  EXPECT_EQ(SceneManagementGame::PlayerNames().at("Red"), "") << "names reach PlayerNames only at the start";
  // The log is not cleared in this test, so this covers both menu loads. The line of x's was
  // written after the first load and replaced before the second.
  EXPECT_FALSE(h.logged("Seat details file")) << "a sound file reports nothing";
}

TEST_F(SavedDetailsTest, NameFieldsRefuseTheSeparatorsAndKeepNamesShortSoTheyReadBackAsTyped) {
  LoadMenu();
  // Without the two separators the first 16 characters are "Jean-Luc Picard " with its trailing
  // space. Cutting to 16 before removing them would leave only "Jean-Luc Picar".
  ASSERT_TRUE(h.type("RedName", "Je;an`-Luc Picard of the Enterprise"));
  EXPECT_EQ(Name("Red"), "Jean-Luc Picard ");
  ASSERT_TRUE(h.type("BlueName", "Zoë;`"));
  ASSERT_TRUE(h.tap("StartButton"));
  FinishFade();
  LoadMenu();
  // The trailing space counts as typed text, so reading must not trim it.
  EXPECT_EQ(Name("Red"), "Jean-Luc Picard ");
  EXPECT_EQ(Name("Blue"), "Zoë");
  EXPECT_EQ(Type("Yellow"), "PLAYER") << "the records after the names are still in place";
  EXPECT_EQ(MarkedAvatar("Green"), 3);
}

// What a damaged or oddly ended seat details file leaves on the seats; defaults are the scene's
// (type "PLAYER", empty name) and each seat's default avatar (Red 0, Blue 1, Yellow 2, Green 3).
TEST_F(SavedDetailsTest, DamagedSeatFilesApplyWhatCanBeReadAndTheMenuStillStarts) {
  // Expected values are indexed by seat in kAll order. A field that cannot be used leaves that
  // seat's default in place without affecting its other fields: "Bob`-1`PLAYER" still gives the
  // name Bob, with avatar 1.
  struct Case {
    std::string name, bytes;
    std::array<std::string, 4> names;
    std::array<int, 4> avatars;  // -1: none marked
    std::array<std::string, 4> types;
    // A NONE seat drops out of the turn order, while a COMPUTER seat stays in it.
    Colors colors;
    // True when something was missing, refused, altered or left over. The line ending makes no
    // difference, and neither does position 6, which is the valid way to save a seat without an
    // avatar; 7 is refused.
    bool reported;
  };
  const std::array<std::string, 4> noNames{"", "", "", ""};
  const std::array<std::string, 4> players{"PLAYER", "PLAYER", "PLAYER", "PLAYER"};
  const std::array<int, 4> defaults{0, 1, 2, 3};
  // Names are repaired first and then cut to 16 characters, not bytes: "A" and 100 stray bytes
  // become "A" and 15 replacement characters. Control characters are dropped rather than replaced.
  // Only the first line counts, so an empty one leaves the avatars unmarked and the NONE on the
  // line after it unused.
  const std::vector<Case> cases{
      {"carriage return and line feed",
       "Ace`0`PLAYER;`3`COMPUTER;`1`NONE;Star`5`PLAYER;\r\n",
       {"Ace", "", "", "Star"},
       {0, 3, 1, 5},
       {"PLAYER", "COMPUTER", "NONE", "PLAYER"},
       {"Red", "Blue", "Green"},
       false},
      {"carriage return alone",
       "Ace`0`PLAYER;`3`COMPUTER;`1`NONE;Star`5`PLAYER;\r",
       {"Ace", "", "", "Star"},
       {0, 3, 1, 5},
       {"PLAYER", "COMPUTER", "NONE", "PLAYER"},
       {"Red", "Blue", "Green"},
       false},
      {"no line end",
       "Ace`0`PLAYER;`1`PLAYER;`2`PLAYER;`3`NONE;",
       {"Ace", "", "", ""},
       defaults,
       {"PLAYER", "PLAYER", "PLAYER", "NONE"},
       {"Red", "Blue", "Yellow"},
       false},
      {"seats saved without avatars",
       "`6`PLAYER;`6`PLAYER;`6`PLAYER;`6`PLAYER;\n",
       noNames,
       {-1, -1, -1, -1},
       players,
       kAll,
       false},
      {"two records",
       "Ace`2`PLAYER;Bob`3`COMPUTER;\n",
       {"Ace", "Bob", "", ""},
       {2, 3, 2, 3},
       {"PLAYER", "COMPUTER", "PLAYER", "PLAYER"},
       kAll,
       true},
      {"missing fields",
       "Ace`2;Bob;;Cy`4`NONE;\n",
       {"Ace", "Bob", "", "Cy"},
       {2, 1, 2, 4},
       {"PLAYER", "PLAYER", "PLAYER", "NONE"},
       {"Red", "Blue", "Yellow"},
       true},
      {"bad avatar positions",
       "Ace`x`PLAYER;Bob`-1`PLAYER;Cy`7`PLAYER;Di` 3`COMPUTER;\n",
       {"Ace", "Bob", "Cy", "Di"},
       defaults,
       {"PLAYER", "PLAYER", "PLAYER", "COMPUTER"},
       kAll,
       true},
      {"unknown player types",
       "Ace`0`HUMAN;Bob`1`computer;`2`;`3`NONE;\n",
       {"Ace", "Bob", "", ""},
       defaults,
       {"PLAYER", "PLAYER", "PLAYER", "NONE"},
       {"Red", "Blue", "Yellow"},
       true},
      {"extra fields and records",
       "Ace`0`PLAYER`x;`1`PLAYER;`2`PLAYER;`3`PLAYER;Eve`4`NONE;\n",
       {"Ace", "", "", ""},
       defaults,
       players,
       kAll,
       true},
      {"not a seat line at all", "hello world\n", {"hello world", "", "", ""}, defaults, players, kAll, true},
      {"a name longer than the field",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ`0`PLAYER;`1`PLAYER;`2`PLAYER;`3`PLAYER;\n",
       {"ABCDEFGHIJKLMNOP", "", "", ""},
       defaults,
       players,
       kAll,
       true},
      {"empty first line", "\nAce`0`NONE;\n", noNames, {-1, -1, -1, -1}, players, kAll, true},
      {"broken UTF-8 and control characters in names",
       "A\xC3(B\xE2\x82`0`PLAYER;\tTab\x7f\x1b`1`PLAYER;\xC0\xAF`2`PLAYER;Zo\xC3\xAB\xE2\x80\xA8`3`PLAYER;\n",
       {"A" + kReplacement + "(B" + kReplacement, "Tab", Repeat(kReplacement, 2), "Zoë"},
       defaults,
       players,
       kAll,
       true},
      {"a name of stray continuation bytes",
       "A" + std::string(100, '\x80') + "`0`PLAYER;`1`PLAYER;`2`PLAYER;`3`PLAYER;\n",
       {"A" + Repeat(kReplacement, 15), "", "", ""},
       defaults,
       players,
       kAll,
       true},
      {"a name of ten megabytes",
       std::string(10 << 20, 'N') + "`0`NONE;`1`NONE;`2`NONE;`3`NONE;\n",
       {std::string(16, 'N'), "", "", ""},
       defaults,
       players,
       kAll,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before the load, because the seat file is read and reported on during it. A message
    // from the previous case would otherwise satisfy this one.
    h.world().log().clear();
    WriteRaw(SeatFile(), c.bytes);
    // Set before each load so that the Snake highlight checked below shows that start-up went on
    // past the seat file.
    SceneManagementGame::GameType() = "Snake";
    LoadMenu();
    for (size_t i = 0; i < 4; ++i) {
      const std::string& color = kAll[i];
      EXPECT_EQ(Name(color), c.names[i]) << color;
      EXPECT_EQ(MarkedAvatar(color), c.avatars[i]) << color;
      EXPECT_EQ(Type(color), c.types[i]) << color;
      // The optional is empty for a seat without an avatar, which is different from a seat holding
      // its default one.
      const std::optional<eng::Sprite>& image = SceneManagementGame::PlayerImage().at(color);
      if (c.avatars[i] < 0)
        EXPECT_FALSE(image) << color;
      else
        EXPECT_EQ(image, Avatar(color, static_cast<size_t>(c.avatars[i])).image->sprite) << color;
    }
    EXPECT_EQ(DiceAndTurn::colors(), c.colors);
    EXPECT_EQ(DiceAndTurnSnake::colors(), c.colors);
    EXPECT_EQ(h.logged("Seat details file"), c.reported);
    // The rest of the start-up ran.
    EXPECT_TRUE(h.find("SnakeHighlight")->activeSelf());
    EXPECT_FALSE(h.world().music().muted());
  }
}

TEST_F(SavedDetailsTest, OnlineNameAndAvatarAreWrittenAndReadBack) {
  LoadMenu();
  Menu().WriteUserData("Ace`4");
  EXPECT_EQ(ReadRaw(UserFile()), "Ace`4\n");
  // Shorter than the first text on purpose: overwriting in place would leave the end of the old
  // line behind.
  Menu().WriteUserData("Bo`2");
  EXPECT_EQ(ReadRaw(UserFile()), "Bo`2\n") << "each write replaces the file";
}

TEST_F(SavedDetailsTest, UserDetailsGiveTheControllerItsColourNameAndAvatar) {
  struct Case {
    std::string name;
    std::optional<std::string> bytes;  // none: no file
    std::string playerName;
    // 0 stands for no usable avatar, whether the field is missing, not a number or out of range.
    int avatar;
    // The panel goes away only when both a non-empty name and a usable avatar were read. The name
    // is judged after cleaning, so one made of control characters alone counts as empty and keeps
    // the panel up.
    bool panelHidden, reported;
  };
  const std::vector<Case> cases{
      {"saved details", "Ace`4\n", "Ace", 4, true, false},
      {"carriage return and line feed", "Ace`4\r\n", "Ace", 4, true, false},
      {"no file", std::nullopt, "", 0, false, false},
      {"empty line", "\n", "", 0, false, false},
      {"non-numeric avatar", "Ace`x\n", "Ace", 0, false, true},
      {"avatar out of range", "Ace`9\n", "Ace", 0, false, true},
      {"no avatar field", "Ace\n", "Ace", 0, false, true},
      {"empty name", "`4\n", "", 4, false, true},
      {"separators, controls and broken UTF-8 in the name", "A\xFF;B\x01`4\n", "A" + kReplacement + "B", 4,
       true, true},
      {"name longer than a name field", "ABCDEFGHIJKLMNOPQRSTUVWXYZ`4\n", "ABCDEFGHIJKLMNOP", 4, true, true},
      {"name of control characters only", "\x01\x02`4\n", "", 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's file would otherwise still be there for the case that needs none.
    std::filesystem::remove(UserFile());
    if (c.bytes) WriteRaw(UserFile(), *c.bytes);
    LoadMenu();
    // Cleared after the load, unlike in the seat test, so that only messages from GetFileDetails
    // are counted.
    h.world().log().clear();
    eng::Object& panel = *h.find("AvatarSelectionPanel");
    ASSERT_TRUE(panel.activeSelf()) << "the name-and-avatar panel is up until the details hide it";
    // Opening online play empties the colour lists before the connection comes up.
    DiceAndTurn::colors().clear();
    DiceAndTurnSnake::colors().clear();
    Menu().GetFileDetails();
    MultiPlayer& multi = *MultiPlayer::multiPlayer().get();
    // The controller gets Red in every case, even with no file, and becomes the sole entry in both
    // colour lists.
    EXPECT_EQ(multi.SelectedColor, "Red");
    EXPECT_EQ(multi.playerData.at("col"), (std::variant<std::string, int>{std::string("Red")}));
    EXPECT_EQ(DiceAndTurn::colors(), Colors{"Red"});
    EXPECT_EQ(DiceAndTurnSnake::colors(), Colors{"Red"});
    EXPECT_EQ(multi.PlayerName, c.playerName);
    EXPECT_EQ(multi.AvatarIndex, c.avatar);
    // With avatar 0 the test leaves open whether the property exists, since at() would throw on a
    // missing key.
    if (c.avatar > 0) {
      EXPECT_EQ(multi.playerData.at("Avatar"), (std::variant<std::string, int>{c.avatar}));
    }
    EXPECT_EQ(panel.activeSelf(), !c.panelHidden);
    EXPECT_EQ(h.logged("User details file"), c.reported);
  }
}

}  // namespace
