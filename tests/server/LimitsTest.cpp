/*
 * Breaks the limits one after another and checks the error code, whether the connection survives,
 * and what other players notice. The rules are called directly, with peers that record what they
 * are sent and a clock, now, that moves when a test moves it. Rate and grace tests therefore
 * depend on where now is advanced: messages sent without advancing it count as simultaneous. A
 * single breach gets an error, while repeated oversized, malformed or too frequent messages end in
 * a close.
 */
#include "RulesFixture.h"

// Each limit: the breach is answered with its error code and changes nothing.
TEST_F(RulesTest, EveryLimitIsAnsweredWithItsError) {
  Client& a = connect("A");
  create(a, "R");
  send(a, {{"t", P::kChatSub}, {"channels", {"Quorvane"}}});
  struct Case {
    const char* what;
    Json msg;
    const char* code;
  };
  // One text of 300 characters breaks the nickname, property and chat limits alike.
  const std::string longText(300, 'x');
  Json manyProps = Json::object();
  for (int i = 0; i < 20; ++i) manyProps["k" + std::to_string(i)] = i;
  Json manyValues = Json::array();
  for (int i = 0; i < 20; ++i) manyValues.push_back(i);
  // The two stream cases break different limits under one code: twenty small numbers are too many
  // values, while two texts of 300 are few values but too many bytes. Four cases expect kBadProps,
  // which is the count checked in the metrics at the end.
  const Case cases[] = {
      {"nickname", {{"t", P::kNick}, {"name", longText}}, P::kNameLength},
      {"property count", {{"t", P::kProps}, {"props", manyProps}}, P::kBadProps},
      {"property text", {{"t", P::kProps}, {"props", {{"col", longText}}}}, P::kBadProps},
      {"property key", {{"t", P::kRoomProps}, {"props", {{longText, 1}}}}, P::kBadProps},
      {"property kind", {{"t", P::kProps}, {"props", {{"col", 1.5}}}}, P::kBadProps},
      {"chat text", {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", longText}}, P::kChatLength},
      {"stream values", {{"t", P::kStream}, {"values", manyValues}}, P::kStreamSize},
      {"stream bytes", {{"t", P::kStream}, {"values", {longText, longText}}}, P::kStreamSize},
      {"unknown type", {{"t", "teleport"}}, P::kUnknown},
      {"missing field", {{"t", P::kLobby}}, P::kMalformed},
  };
  for (const Case& c : cases) {
    now += 1;  // apart enough that neither the rate nor the strikes are reached
    // Comparing with the count before shows that a breach brings exactly one error, not none and
    // not several.
    size_t before = a.peer.errors().size();
    send(a, c.msg);
    auto errors = a.peer.errors();
    ASSERT_EQ(errors.size(), before + 1) << c.what;
    EXPECT_EQ(errors.back(), c.code) << c.what;
    EXPECT_FALSE(a.peer.last(P::kError)["message"].get<std::string>().empty()) << c.what;
    EXPECT_EQ(a.peer.closeCode, 0) << c.what;
  }
  // The sender is subscribed to the channel, so a chat line that got through despite its error
  // would have come back here.
  EXPECT_TRUE(a.peer.of(P::kChat).empty());
  EXPECT_NE(logText.str().find("chatLength"), std::string::npos) << "each breach is logged";
  EXPECT_EQ(metrics.errors(P::kBadProps), 4u);
}

TEST_F(RulesTest, RoomRequestsBeyondALimitAreRefusedAsRoomFailures) {
  limits.maxRooms = 1;
  Client& a = connect("A");
  Client& b = connect("B");
  create(b, std::string(40, 'n'));
  EXPECT_EQ(b.peer.last(P::kCreateFailed)["code"], P::kNameLength);
  now += 1;
  create(b, "R", Json::object(), 99);
  EXPECT_EQ(b.peer.last(P::kCreateFailed)["code"], P::kMaxPlayers);
  create(a, "One");
  // "One" holds the single room allowed, so "Two" fails on the count although its name is free and
  // short enough.
  create(b, "Two");
  EXPECT_EQ(b.peer.last(P::kCreateFailed)["code"], P::kTooManyRooms);
}

TEST_F(RulesTest, OversizedMessageIsRefusedAndRepeatingItCloses) {
  Client& a = connect("A");
  // The name alone is as long as a whole message may be, so with the JSON around it the text is
  // over the limit whatever the limit's value.
  std::string big = Json{{"t", P::kNick}, {"name", std::string(limits.maxMessageBytes, 'x')}}.dump();
  sendText(a, big);
  EXPECT_EQ(a.peer.errors().back(), P::kTooBig);
  EXPECT_EQ(a.peer.closeCode, 0);
  // The bound of 20 turns a close that does not come into a failed check rather than an endless
  // loop.
  for (int i = 0; i < 20 && !a.peer.closeCode; ++i) sendText(a, big);
  EXPECT_EQ(a.peer.closeCode, P::kCloseTooBig);
}

TEST_F(RulesTest, MalformedTrafficIsRefusedAndRepeatingItCloses) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  // Empty text, a cut-off object, an array, plain words, and an object whose type is a number all
  // count as malformed. Five errors for five texts show that b was still being answered at the
  // last one.
  for (const char* text : {"", "{", "[]", "nonsense", "{\"t\":1}"}) sendText(b, text);
  EXPECT_EQ(b.peer.errors(), std::vector<std::string>(5, P::kMalformed));
  for (int i = 0; i < 20 && !b.peer.closeCode; ++i) sendText(b, "}{");
  EXPECT_EQ(b.peer.closeCode, P::kClosePolicy);
  // The departure is seen without moving the clock or calling tick, so no grace was given.
  EXPECT_EQ(a.peer.last(P::kGone)["actor"], 2) << "an abuser is not kept for a resume";
}

TEST_F(RulesTest, FloodIsToldOnceASecondAndThenClosed) {
  Client& a = connect("A");
  Client& b = connect("B");
  create(a, "R");
  join(b, "R");
  now += 5;
  // The clock stands still during the flood, so no allowance comes back and all refusals fall in
  // the same second. The player is told once, while the metric counts the further refusals too.
  for (int i = 0; i < 200 && !b.peer.closeCode; ++i) send(b, {{"t", P::kLobby}, {"in", true}});
  EXPECT_EQ(b.peer.closeCode, P::kClosePolicy);
  EXPECT_EQ(b.peer.errors(), std::vector<std::string>{P::kRate});
  EXPECT_GT(metrics.errors(P::kRate), 1u);
  EXPECT_TRUE(a.peer.closeCode == 0 && !a.peer.last(P::kGone).is_null()) << "the other player is untouched";
}

TEST_F(RulesTest, SteadyTrafficWithinTheRateIsServed) {
  Client& a = connect("A");
  create(a, "R");
  for (int i = 0; i < 600; ++i) {
    // Messages are spaced exactly at the allowed rate: at 50 a second, for example, they would be
    // 0.02 s apart. The 600 of them show that no debt builds up over time.
    now += 1.0 / limits.messagesPerSecond;
    send(a, {{"t", P::kRoomProps}, {"props", {{"n", i}}}});
  }
  EXPECT_TRUE(a.peer.errors().empty());
}

TEST_F(RulesTest, ChatFasterThanItsRateIsRefused) {
  Client& a = connect("A");
  create(a, "R");
  send(a, {{"t", P::kChatSub}, {"channels", {"Quorvane"}}});
  // Eight lines at one instant: the first chatBurst of them are delivered and the rest refused,
  // which needs a burst below 8.
  for (int i = 0; i < 8; ++i) send(a, {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", "hi"}});
  EXPECT_EQ(a.peer.of(P::kChat).size(), static_cast<size_t>(limits.chatBurst));
  EXPECT_EQ(a.peer.errors().back(), P::kChatRate);
  // Two seconds restore enough allowance for one more line.
  now += 2;
  send(a, {{"t", P::kChatPub}, {"channel", "Quorvane"}, {"text", "again"}});
  EXPECT_EQ(a.peer.last(P::kChat)["text"], "again");
}

TEST_F(RulesTest, ConnectionsBeyondTheTotalAreTurnedAway) {
  limits.maxConnections = 2;
  connect("A");
  connect("B");
  Client& c = clients.emplace_back();
  // Opened by hand to see the id: 0 means that the connection was not taken, and the refusal is
  // sent through the peer at once.
  c.id = rules().open(c.peer, now);
  EXPECT_EQ(c.id, 0u);
  EXPECT_EQ(c.peer.errors(), std::vector<std::string>{P::kServerFull});
  EXPECT_EQ(c.peer.closeCode, P::kCloseTryLater);
}

TEST_F(RulesTest, PlayersWaitingForAResumeHoldTheirPlacesUntilTheGraceEnds) {
  limits.maxConnections = 2;
  connect("A");
  Client& b = connect("B");
  // Dropped, unlike Closed, keeps the player for a resume. A and the waiting B make two, so C
  // finds no place although one connection is open.
  rules().end(b.id, server::RoomManager::Ending::Dropped, now);
  Client& c = connect("C");
  EXPECT_EQ(c.peer.errors(), std::vector<std::string>{P::kServerFull});
  EXPECT_EQ(c.peer.closeCode, P::kCloseTryLater);
  now += limits.resumeGrace;
  // The grace ends when tick finds it over, here exactly at its limit; moving the clock alone
  // frees nothing.
  rules().tick(now);
  Client& d = connect("D");
  EXPECT_FALSE(d.token.empty()) << "the place is free once the grace is over";
  EXPECT_EQ(d.peer.closeCode, 0);
}
