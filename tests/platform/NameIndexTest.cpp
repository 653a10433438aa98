#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NameIndex.h"

namespace {

// Keys of one length with the same first and last letters are kept in the same place of the index's
// short list of recent keys; each must still find its own list, whichever was asked for last.
TEST(NameIndex, KeysSharingARecentPlaceFindTheirOwnLists) {
  eng::NameIndex index;
  const std::vector<std::string> keys = {"a1a", "a2a", "a3a", "Spare", "Alert", "Count", "", "Red", "Blue"};
  std::vector<eng::Object*> marks;
  for (size_t i = 0; i < keys.size(); ++i) {
    marks.push_back(reinterpret_cast<eng::Object*>(0x1000 + 16 * i));
    index.at(keys[i]).push_back(marks[i]);
  }
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < keys.size(); ++i) {
      size_t k = round == 1 ? keys.size() - 1 - i : i;  // asked for in another order too
      const eng::NameIndex::List* found = index.find(keys[k]);
      ASSERT_NE(found, nullptr) << keys[k];
      EXPECT_EQ(*found, std::vector<eng::Object*>{marks[k]}) << keys[k];
      EXPECT_EQ(&index.at(keys[k]), found) << keys[k];
    }
  EXPECT_EQ(index.find("a4a"), nullptr);
  EXPECT_EQ(index.find("a1"), nullptr);
  EXPECT_TRUE(index.at("a4a").empty());  // a new key, made empty
}

}  // namespace
