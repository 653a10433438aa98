/*
 * Pins the comma-separated text of turn records from both ends. The first tests build records and
 * compare them character by character, then draw letters and numbers from their generators. The
 * later ones feed hand-written and broken records to the reader and check which replays come out.
 * The expected strings are spelled out in full, so a changed field order or letter shows up as a
 * mismatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "online/TurnRecord.h"
#include "platform/SeededRandom.h"

namespace {

// Counts separators and adds one: "f,n,f,n" has three commas, so four fields. An empty record
// would count as one field.
size_t fieldCount(const std::string& record) { return std::count(record.begin(), record.end(), ',') + 1; }

TEST(TurnRecord, FormsHaveTheirFieldsAndCounts) {
  EXPECT_EQ(TurnRecord::Idle(), "f,n,f,n");
  EXPECT_EQ(TurnRecord::LudoRoll(6, "f", "abc", 123456), "t,6,f,n,abc,123456");
  EXPECT_EQ(TurnRecord::LudoChoice(4, "Red2", "abc", 765432), "f,4,t,Red2,abc,765432");
  EXPECT_EQ(TurnRecord::SnakesRoll(3, "k", 100000), "t,3,k,n,100000");
  EXPECT_EQ(fieldCount(TurnRecord::Idle()), 4u);
  EXPECT_EQ(fieldCount(TurnRecord::LudoRoll(1, "k", "d", 1)), 6u);
  EXPECT_EQ(fieldCount(TurnRecord::LudoChoice(1, "g", "d", 1)), 6u);
  EXPECT_EQ(fieldCount(TurnRecord::SnakesRoll(1, "f", 1)), 5u);
}

TEST(TurnRecord, LetterAlternatesFromFAndNumbersStayInRange) {
  // The alternation lives in this variable, so the same one must be passed from call to call.
  // Starting at true gives f, k, f.
  bool flag = true;
  EXPECT_EQ(TurnRecord::NextLetter(flag), "f");
  EXPECT_EQ(TurnRecord::NextLetter(flag), "k");
  EXPECT_EQ(TurnRecord::NextLetter(flag), "f");
  eng::SeededRandom random(5);
  for (int i = 0; i < 1000; ++i) {
    int n = TurnRecord::DrawNumber(random);
    ASSERT_GE(n, 100000);
    ASSERT_LT(n, 9000000);
  }
}

TEST(TurnRecord, ReaderActsOnlyOnTInTheRightFields) {
  struct Case {
    const char* record;
    bool ludo;
    int roll;  // 0: no roll replay
    const char* ghuti;  // empty: no choice replay
  };
  const Case cases[] = {
      {"f,n,f,n", true, 0, ""},
      {"f,n,f,n", false, 0, ""},
      {"t,5,f,n,dev,123456", true, 5, ""},
      {"t,5,k,n,dev,123456", true, 5, ""},
      {"f,3,t,Blue1,dev,123456", true, 0, "Blue1"},
      {"t,2,k,n,654321", false, 2, ""},
      {"f,3,t,Blue1,dev,123456", false, 0, ""},  // the snakes board never replays a choice
      {"T,5,f,n,dev,1", true, 0, ""},            // exact, case-sensitive
  };
  for (const Case& c : cases) {
    TurnRecord::Reading r = TurnRecord::Read(c.record, c.ludo);
    // An absent roll reads as 0 and an absent choice as empty text, so the same two checks cover
    // rows with a replay and rows without one.
    EXPECT_EQ(r.roll.value_or(0), c.roll) << c.record;
    EXPECT_EQ(r.ghuti.value_or(""), c.ghuti) << c.record;
    if (r.ghuti) EXPECT_EQ(r.moveLength, 3) << "the choice spends the roll it carries";
  }
}

TEST(TurnRecord, DamagedRecordsTriggerNothing) {
  // Both 66 and 0 are numbers and still give no roll, and "5 " fails for its trailing blank.
  const char* damaged[] = {"", "t", "t,", "t,x,f,n", "t,66,f,n", "t,0,f,n", "t,-1,f,n", "f,x,t,Red1",
                           "f,3,t", "f,3,t,", ",,,,,,", "t,5 ,f,n", "\xff\xfe"};
  for (const char* d : damaged) {
    for (bool ludo : {true, false}) {
      TurnRecord::Reading r = TurnRecord::Read(d, ludo);
      EXPECT_FALSE(r.roll.has_value()) << d;
      EXPECT_FALSE(r.ghuti.has_value()) << d;
    }
  }
}

}  // namespace
