/*
 * Sends JSON messages to the protocol rules through the fixture and checks what each client's peer
 * recorded: answers, errors, close codes and relayed events. The first tests cover refusals, where
 * the number of answers matters as much as their code. The later ones put two clients in one room
 * and check what each is told, including the sequence numbers that order the room's events. Actor
 * numbers follow the order of entry, so the creator is 1 and the joiner 2.
 */
#include "RulesFixture.h"

// A field that is there but of the wrong kind is refused as malformed, never taken for its default;
// a room request is refused by its *Failed answer alone.
TEST_F(RulesTest, WrongKindsOfFieldsAreMalformedAndARoomRequestHasOneAnswer) {
  struct Case {
    const char* what;
    Json msg;
    const char* answer;  // the type of the one answer
  };
  const Case cases[] = {
      {"max as a text", {{"t", P::kCreate}, {"name", "A"}, {"max", "2"}}, P::kCreateFailed},
      {"max with a fraction", {{"t", P::kCreate}, {"name", "B"}, {"max", 2.5}}, P::kCreateFailed},
      {"open as a text", {{"t", P::kCreate}, {"name", "C"}, {"open", "yes"}}, P::kCreateFailed},
      {"visible as a number", {{"t", P::kCreate}, {"name", "D"}, {"visible", 0}}, P::kCreateFailed},
      {"name as a number", {{"t", P::kCreate}, {"name", 5}}, P::kCreateFailed},
      {"join without a name", {{"t", P::kJoin}}, P::kJoinFailed},
      {"join with a number", {{"t", P::kJoin}, {"name", 7}}, P::kJoinFailed},
      {"props not a table", {{"t", P::kProps}, {"props", "col=Red"}}, P::kError},
      {"props missing", {{"t", P::kProps}}, P::kError},
      {"master as a text", {{"t", P::kMaster}, {"actor", "1"}}, P::kError},
      {"a channel that is no text", {{"t", P::kChatSub}, {"channels", {1}}}, P::kError},
  };
  Client& a = connect("A");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    now += 1;  // apart enough that no strike runs out
    // Counted anew for each case, since connecting and the earlier cases have already left texts
    // behind. A growth of exactly one catches a createFailed or joinFailed that is accompanied by
    // a general error.
    size_t before = a.peer.texts.size();
    send(a, c.msg);
    ASSERT_EQ(a.peer.texts.size(), before + 1) << "exactly one answer";
    Json answer = Json::parse(a.peer.texts.back());
    EXPECT_EQ(answer["t"], c.answer);
    EXPECT_EQ(answer["code"], P::kMalformed);
  }
  EXPECT_TRUE(a.peer.of(P::kJoined).empty()) << "no room was made of a wrong field";
  EXPECT_EQ(a.peer.closeCode, 0);
  // All eleven cases count as malformed, the seven refused room requests included, although those
  // get no error message.
  EXPECT_EQ(metrics.errors(P::kMalformed), std::size(cases));
}

TEST_F(RulesTest, RefusedRoomRequestsStillCostStrikes) {
  Client& a = connect("A");
  // Unlike the test above, the loop does not advance now between requests, so the strikes pile up
  // until the connection is closed. Thirty is only an upper bound that ends the loop if no close
  // comes.
  for (int i = 0; i < 30 && !a.peer.closeCode; ++i) send(a, {{"t", P::kCreate}, {"max", "two"}});
  EXPECT_EQ(a.peer.closeCode, P::kClosePolicy);
  EXPECT_TRUE(a.peer.errors().empty()) << "each was answered by createFailed only";
}

TEST_F(RulesTest, HelloWithTooLongAnApplicationIdIsNameLength) {
  struct Case {
    Json hello;
    const char* code;
  };
  const Case cases[] = {
      {{{"t", P::kHello}, {"v", P::kVersion}, {"app", std::string(33, 'a')}, {"appVersion", "1"}},
       P::kNameLength},
      {{{"t", P::kHello}, {"v", P::kVersion}, {"app", "ludo"}, {"appVersion", std::string(33, '1')}},
       P::kNameLength},
      {{{"t", P::kHello}, {"v", P::kVersion}, {"appVersion", "1"}}, P::kMalformed},
      {{{"t", P::kHello}, {"v", P::kVersion}, {"app", 3}, {"appVersion", "1"}}, P::kMalformed},
  };
  for (const Case& c : cases) {
    // Opened by hand instead of through connect, because the hello itself is under test. Each case
    // gets a fresh client, so an earlier refusal cannot affect the next.
    Client& x = clients.emplace_back();
    x.id = rules().open(x.peer, now);
    send(x, c.hello);
    // Comparing the whole list also fails on a second error, not just on a wrong code.
    EXPECT_EQ(x.peer.errors(), std::vector<std::string>{c.code}) << c.hello;
    EXPECT_TRUE(x.peer.of(P::kWelcome).empty());
  }
  Client& fits = clients.emplace_back();
  fits.id = rules().open(fits.peer, now);
  send(fits, {{"t", P::kHello}, {"v", P::kVersion}, {"app", std::string(32, 'a')}, {"appVersion", "1"}});
  EXPECT_TRUE(fits.peer.last(P::kWelcome).is_object()) << "32 bytes are allowed";
}

TEST_F(RulesTest, PlayerPropertiesRelayOnlyWhatChanged) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  // The first table is new in both keys, the second changes only Avatar from 2 to 3, and the last
  // two change nothing, so four sends make two events.
  send(b, {{"t", P::kProps}, {"props", {{"col", "Red"}, {"Avatar", 2}}}});
  send(b, {{"t", P::kProps}, {"props", {{"col", "Red"}, {"Avatar", 3}}}});
  send(b, {{"t", P::kProps}, {"props", {{"col", "Red"}, {"Avatar", 3}}}});
  send(b, {{"t", P::kProps}, {"props", Json::object()}});
  auto got = a.peer.of(P::kPlayerProps);
  ASSERT_EQ(got.size(), 2u) << "a table that changes nothing makes no event";
  EXPECT_EQ(got[0]["props"], Json::parse(R"({"col":"Red","Avatar":2})"));
  EXPECT_EQ(got[1]["props"], Json::parse(R"({"Avatar":3})"));
  // No sequence number was spent on the tables that changed nothing.
  streamOut(a, {"x"});
  // A's copy of the last property event is compared with the stream B got, which works because
  // both are numbered from one sequence. A number spent on either silent table would leave a gap
  // here.
  EXPECT_EQ(b.peer.last(P::kStream)["seq"].get<int>(), got[1]["seq"].get<int>() + 1);
}

TEST_F(RulesTest, NamingTheCurrentMasterTellsEveryone) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  // A created the room and is already its master, so this changes nothing, yet both must hear it.
  send(a, {{"t", P::kMaster}, {"actor", 1}});
  EXPECT_EQ(a.peer.last(P::kMaster)["actor"], 1);
  EXPECT_EQ(b.peer.last(P::kMaster)["actor"], 1);
}

TEST_F(RulesTest, ChatCarriesTheSendersActorBesideHisName) {
  Client& a = connect("Same");
  Client& b = connect("Same");
  create(a, "R");
  join(b, "R");
  // A subscribes before B publishes, so that the message has a receiver.
  send(a, {{"t", P::kChatSub}, {"channels", {"Quorvane"}}});
  send(b, {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", "I resign~RedPanel"}});
  EXPECT_EQ(a.peer.last(P::kChat)["sender"], "Same");
  EXPECT_EQ(a.peer.last(P::kChat)["actor"], 2) << "a taken name does not hide who sent it";
}
