// A resume that reaches a node which does not know the player: what the directory hands over (the
// room's short log and his own last messages) goes back to him in the order it was first sent.
#include "RulesFixture.h"
#include "server/LocalEventBus.h"
#include "server/MemoryRoomDirectory.h"

namespace {

using Directory = server::RoomDirectory;

// Rooms in memory that answer a take-over with a prepared handover and note what is given back.
class HandingDirectory : public server::MemoryRoomDirectory {
 public:
  using MemoryRoomDirectory::MemoryRoomDirectory;
  bool sharesPlayers() const override { return true; }
  void takeOver(const std::string& token, uint64_t, uint64_t, uint64_t, uint64_t, bool, HandedOver done) override {
    asked.push_back(token);
    done(handover);
  }
  void leave(uint64_t room, int actor, uint64_t player) override {
    left.push_back({room, actor});
    MemoryRoomDirectory::leave(room, actor, player);
  }
  void forgetPlayer(const std::string& token, uint64_t) override { forgotten.push_back(token); }
  void rekeyPlayer(const std::string& oldToken, const std::string& newToken, uint64_t) override {
    rekeyed.push_back({oldToken, newToken});
  }

  Directory::Handover handover;
  std::vector<std::string> asked, forgotten;
  std::vector<std::pair<std::string, std::string>> rekeyed;
  std::vector<std::pair<uint64_t, int>> left;
};

std::string label(const std::string& name) {
  return net::Codec::Json{{"n", name}}.dump();
}

class TakeOverTest : public RulesTest {
 protected:
  // Bob, actor 2 of room 7, came in with event 5 and listens on "game". His own messages and the
  // room's events as they went out from his old node:
  //   own "sub1" (outside, mseq 1) · own "joined" (event 5) · room 6 · own "sub2" (mseq 2, after 6)
  //   · room 8 (chat on "game") · own "fail3" (mseq 3, after 8) · room 10
  // and in the log but not his: 4 (before him), 5 (his own arrival), 7 (his own stream), 9 (chat
  // on a channel he does not listen on).
  void SetUp() override {
    Directory::Handover& h = directory.handover;
    h.record = {"ludo\n1.0", "Bob", {}, {"game"}, false, 7, 2, 5, 3};
    h.own = {{0, 1, 0, 0, label("sub1"), 1},
             {7, 5, 7, 5, label("joined"), 2},
             {0, 2, 7, 6, label("sub2"), 3},
             {0, 3, 7, 8, label("fail3"), 4}};
    h.ownIndex = 4;
    h.roomLog = {{4, 0, "", false, label("room4")},     {5, 2, "", false, label("room5")},
                 {6, 1, "", true, label("room6")},      {7, 2, "", true, label("room7")},
                 {8, 0, "game", false, label("room8")}, {9, 0, "other", false, label("room9")},
                 {10, 1, "", true, label("room10")}};
  }
  server::RoomManager& node() {
    if (!node_)
      node_ = std::make_unique<server::RoomManager>(limits, random, metrics, log, directory, bus, "two");
    return *node_;
  }
  // A new connection resuming with token from the places rid, seq and mseq.
  Client& resume(uint64_t rid, uint64_t seq, uint64_t mseq, const std::string& token = "abc123") {
    Client& c = clients.emplace_back();
    c.id = node().open(c.peer, now);
    node().receive(c.id,
                   Json{{"t", P::kResume},
                        {"v", P::kVersion},
                        {"token", token},
                        {"rid", rid},
                        {"seq", seq},
                        {"mseq", mseq}}
                       .dump(),
                   now);
    return c;
  }

  server::LocalEventBus bus;
  HandingDirectory directory{limits, random, bus, "two"};

 private:
  std::unique_ptr<server::RoomManager> node_;
};

TEST_F(TakeOverTest, WhatWasMissedComesBackInTheOrderItWentOutFromTheLatestPlaceTheClientHad) {
  struct Case {
    uint64_t rid, seq, mseq;
    std::vector<std::string> missed;
  } cases[] = {
      {7, 6, 1, {"sub2", "room8", "fail3", "room10"}},                     // the room place is the later
      {7, 6, 2, {"room8", "fail3", "room10"}},                             // the own place is the later
      {7, 5, 1, {"room6", "sub2", "room8", "fail3", "room10"}},            // from his arrival
      {0, 0, 1, {"joined", "room6", "sub2", "room8", "fail3", "room10"}},  // his joined was lost
      {7, 10, 3, {}},                                                      // nothing missed
  };
  for (const Case& k : cases) {
    Client& c = resume(k.rid, k.seq, k.mseq);
    auto got = c.peer.of();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0]["t"], P::kResumed);
    EXPECT_EQ(got[0]["missed"], k.missed.size()) << k.rid << " " << k.seq << " " << k.mseq;
    std::vector<std::string> names;
    for (size_t i = 1; i < got.size(); ++i) names.push_back(got[i].value("n", "?"));
    EXPECT_EQ(names, k.missed) << k.rid << " " << k.seq << " " << k.mseq;
    // His count outside rooms carries on from the old node's.
    node().receive(c.id, Json{{"t", P::kChatSub}, {"channels", {"more"}}}.dump(), now);
    EXPECT_EQ(c.peer.last(P::kChatSubscribed)["mseq"], 4);
    node().end(c.id, server::RoomManager::Ending::Closed, now);
  }
  EXPECT_EQ(directory.asked.size(), std::size(cases));
}

// A player taken over from another node gets a fresh token, and his record moves to it, so the old
// token finds him on no node.
TEST_F(TakeOverTest, ATakenOverPlayerGetsAFreshTokenAndHisRecordMovesToIt) {
  Client& c = resume(7, 10, 3);
  const std::string fresh = c.peer.last(P::kResumed).value("token", "");
  EXPECT_FALSE(fresh.empty());
  EXPECT_NE(fresh, "abc123");
  ASSERT_EQ(directory.rekeyed.size(), 1u);
  EXPECT_EQ(directory.rekeyed[0], std::make_pair(std::string("abc123"), fresh));
}

TEST_F(TakeOverTest, APlaceNotAmongWhatCameOverGivesThePlaceUpAndIsRefused) {
  Client& c = resume(7, 999, 0);
  EXPECT_EQ(c.peer.errors(), std::vector<std::string>{P::kResumeRefused});
  EXPECT_EQ(c.peer.closeCode, P::kCloseNormal);
  EXPECT_EQ(directory.left, (std::vector<std::pair<uint64_t, int>>{{7, 2}}));
  EXPECT_EQ(directory.forgotten, std::vector<std::string>{"abc123"});

  Client& odd = resume(7, 6, 1, "not/a-token");
  EXPECT_EQ(odd.peer.errors(), std::vector<std::string>{P::kResumeRefused});
  EXPECT_EQ(directory.asked.size(), 1u) << "a token no server could have made is not looked up";
}

}  // namespace
