#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/server/RulesFixture.h"

// How the room settles a race for a turn: a master request that names the last event its asker
// heard is granted only while the turn has not moved on since, and a stream tick from a member who
// lost the master client is answered, so that he can take back what nobody else saw.
class TurnRace : public RulesTest {
 protected:
  // The highest room event number c has received.
  static uint64_t heard(const Client& c) {
    uint64_t seq = 0;
    for (const Json& m : c.peer.of())
      if (m.contains("seq") && m["seq"].is_number_unsigned()) seq = std::max(seq, m["seq"].get<uint64_t>());
    return seq;
  }
  // A (actor 1, master) and B (actor 2) in one room, A having relayed one tick.
  void meet(const std::string& room = "R") {
    a = &connect("A");
    b = &connect("B");
    create(*a, room);
    join(*b, room);
    streamOut(*a, {"t,5,f,n"});
  }
  Client* a = nullptr;
  Client* b = nullptr;
};

TEST_F(TurnRace, AMasterRequestNamingWhatItHeardIsGrantedOnlyWhileTheTurnHasNotMovedOn) {
  struct Case {
    const char* what;
    std::function<void()> between;  // what happens after B heard, before his request
    bool withSeq;
    bool granted;
  };
  const std::vector<Case> cases = {
      {"nothing came after", [] {}, true, true},
      {"a stream tick came after", [this] { streamOut(*a, {"f,5,t,Red1"}); }, true, false},
      {"a master change came after",
       [this] { send(*a, {{"t", P::kMaster}, {"actor", 1}}); }, true, false},
      {"only a property change came after",
       [this] { send(*a, {{"t", P::kProps}, {"props", {{"col", "Red"}}}}); }, true, true},
      {"a dropped copy of the last tick came after", [this] { streamOut(*a, {"t,5,f,n"}); }, true,
       true},
      {"a tick came after, the request names nothing", [this] { streamOut(*a, {"f,5,t,Red1"}); },
       false, true},
  };
  int room = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    meet("R" + std::to_string(++room));
    const uint64_t seen = heard(*b);
    c.between();
    Json request = {{"t", P::kMaster}, {"actor", 2}};
    if (c.withSeq) request["seq"] = seen;
    const size_t mastersBefore = a->peer.of(P::kMaster).size();
    send(*b, request);
    const bool granted = a->peer.of(P::kMaster).size() > mastersBefore;
    EXPECT_EQ(granted, c.granted);
    if (granted) {
      EXPECT_EQ(a->peer.last(P::kMaster)["actor"], 2);
      EXPECT_EQ(b->peer.last(P::kMaster)["actor"], 2) << "the asker hears it too";
    } else {
      ASSERT_FALSE(b->peer.errors().empty());
      EXPECT_EQ(b->peer.errors().back(), P::kStaleMaster);
      EXPECT_EQ(b->peer.closeCode, 0) << "a stale request costs no connection";
    }
  }
}

TEST_F(TurnRace, AMasterRequestWithABadPlaceIsMalformed) {
  meet();
  send(*b, {{"t", P::kMaster}, {"actor", 2}, {"seq", "3"}});
  send(*b, {{"t", P::kMaster}, {"actor", 2}, {"seq", -1}});
  EXPECT_EQ(b->peer.errors(), (std::vector<std::string>{P::kMalformed, P::kMalformed}));
  EXPECT_TRUE(a->peer.of(P::kMaster).empty());
}

TEST_F(TurnRace, ATickFromAMemberWhoLostTheRoleIsAnsweredAndACopyIsNot) {
  meet();
  send(*b, {{"t", P::kMaster}, {"actor", 2}});
  const size_t relayedToB = b->peer.of(P::kStream).size();

  // A rolls in the very frames the role moved: nobody gets it, and A is told where the room is.
  streamOut(*a, {"f,5,t,Red1"});
  EXPECT_EQ(b->peer.of(P::kStream).size(), relayedToB);
  Json told = a->peer.last(P::kError);
  ASSERT_TRUE(told.is_object());
  EXPECT_EQ(told["code"], P::kNotMaster);
  EXPECT_EQ(told["about"], P::kStream);
  EXPECT_EQ(told["seq"], heard(*b)) << "the room's last event";
  EXPECT_EQ(a->peer.closeCode, 0);

  // A copy of what the room did relay from A (a resend after a resume) goes nowhere, silently.
  const size_t errors = a->peer.errors().size();
  streamOut(*a, {"t,5,f,n"});
  EXPECT_EQ(a->peer.errors().size(), errors);

  // A member who never had the role is told as well.
  Client& c = connect("C");
  send(*a, {{"t", P::kLeave}});
  join(c, "R");
  streamOut(c, {"t,2,f,n"});
  EXPECT_EQ(c.peer.errors().back(), P::kNotMaster);
}

TEST_F(TurnRace, ARewindSendsTheRoomAndItsWholeStreamOnTheLiveConnection) {
  meet();
  streamOut(*a, {"f,5,t,Red1"});
  send(*b, {{"t", P::kRewind}});
  Json rejoined = b->peer.last(P::kRejoined);
  ASSERT_TRUE(rejoined.is_object());
  EXPECT_EQ(rejoined["actor"], 2);
  EXPECT_EQ(rejoined["ticks"], Json::parse(R"([[1,["t,5,f,n"]],[1,["f,5,t,Red1"]]])"));
  EXPECT_EQ(rejoined["seq"], b->peer.last(P::kStream)["seq"]) << "the room's last event";
  EXPECT_EQ(b->peer.closeCode, 0);

  // The match goes on live for him.
  send(*b, {{"t", P::kMaster}, {"actor", 2}});
  streamOut(*b, {"t,3,f,n"});
  EXPECT_EQ(a->peer.last(P::kStream)["values"], Json::parse(R"(["t,3,f,n"])"));

  Client& d = connect("D");
  send(d, {{"t", P::kRewind}});
  EXPECT_EQ(d.peer.errors().back(), P::kNotInRoom);
}
