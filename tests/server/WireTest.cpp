/*
 * Exercises the server over real loopback sockets and checks what a client can see, namely
 * replies, error codes and close codes, against the server's own metrics and log. Tests that
 * change a limit do so before they open a connection. Where one connection misbehaves, a pair in a
 * room often exchanges a stream message afterwards to show that the others were not disturbed.
 * Clients handle their I/O only while the test calls them, which the shutdown tests have to work
 * around or make use of.
 */
#include <chrono>
#include <string>
#include <vector>

#include "NetworkFixture.h"

using WireTest = NetworkTest;

TEST_F(WireTest, HttpAnswersHealthMetricsAndNothingElse) {
  auto a = player("A");
  auto [healthStatus, health] = TestClient::httpGet(server().port(), "/health");
  EXPECT_EQ(healthStatus, 200);
  EXPECT_EQ(health, "ok\n");
  EXPECT_EQ(server().metric("ludo_connections"), 1);
  EXPECT_EQ(server().metric("ludo_players"), 1);
  EXPECT_NE(server().metrics().find("# TYPE ludo_relay_latency_seconds histogram"), std::string::npos);
  EXPECT_EQ(TestClient::httpGet(server().port(), "/elsewhere").first, 404);
}

TEST_F(WireTest, AnotherProtocolVersionGetsAClearErrorAndAClose) {
  auto old = connect();
  // Sent by hand because hello() waits for a welcome and would throw the error away.
  old->send({{"t", "hello"}, {"v", 2}, {"app", "ludo"}, {"appVersion", "1.0"}});
  Json error = old->waitFor("error");
  EXPECT_EQ(error["code"], "version");
  EXPECT_NE(error["message"].get<std::string>().find("version 1"), std::string::npos) << error;
  ASSERT_TRUE(old->waitEnded());
  EXPECT_EQ(old->closeCode(), 1002);
}

TEST_F(WireTest, BadTrafficIsAnsweredAndRepeatingItClosesWhileOthersPlayOn) {
  auto a = player("A");
  auto b = player("B");
  meet(*a, "R", 2, *b);
  auto bad = connect();
  struct Case {
    std::string text;
    std::string code;
  };
  // The order matters, as all cases share one connection: the first comes before any hello, the
  // sixth is the valid hello (an empty code means a welcome is expected), and the last is refused
  // because it repeats that hello. The fifth is well-formed JSON, refused though its brackets
  // match: it is nested 40 deep.
  const std::vector<Case> cases = {
      {R"({"t":"nick","name":"early"})", "hello"},
      {"not json", "malformed"},
      {"[1,2,3]", "malformed"},
      {R"({"name":"no type"})", "malformed"},
      {std::string(40, '[') + std::string(40, ']'), "malformed"},
      {R"({"t":"hello","v":1,"app":"ludo","appVersion":"1.0"})", ""},
      {R"({"t":"teleport"})", "unknown"},
      {R"({"t":"nick"})", "malformed"},
      {R"({"t":"hello","v":1,"app":"ludo","appVersion":"1.0"})", "hello"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(bad->sendText(c.text));
    if (c.code.empty()) {
      EXPECT_TRUE(bad->waitFor("welcome").is_object());
      continue;
    }
    Json error = bad->waitFor("error");
    EXPECT_EQ(error["code"], c.code) << c.text;
    EXPECT_FALSE(error.value("message", "").empty()) << c.text;
  }
  // The cases above already brought eight refusals, so with a burst of ten the third garbage
  // message makes the eleventh. Sending goes on until the closed connection makes it fail; 100 is
  // only a stop for a server that never closes.
  int sent = 0;
  while (bad->sendText("garbage") && sent < 100) ++sent;
  ASSERT_TRUE(bad->waitEnded());
  EXPECT_EQ(bad->closeCode(), 1008);
  // The refusals are summed over the three kinds the cases provoke, since they count together
  // towards the close.
  double breaches = server().metric("ludo_errors_total{kind=\"malformed\"}") +
                    server().metric("ludo_errors_total{kind=\"hello\"}") +
                    server().metric("ludo_errors_total{kind=\"unknown\"}");
  EXPECT_GE(breaches, limits.strikeBurst + 1);
  EXPECT_LE(breaches, limits.strikeBurst + 2) << "ten strikes, then the connection is closed";
  EXPECT_EQ(server().metric("ludo_closes_total{code=\"1008\"}"), 1);

  a->send({{"t", "stream"}, {"values", {"still here"}}});
  EXPECT_EQ(b->waitFor("stream")["values"][0], "still here");
  EXPECT_NE(server().log().find("malformed"), std::string::npos) << "each refusal is logged";
}

TEST_F(WireTest, EveryLimitIsAnsweredWithItsErrorOverTheWire) {
  auto a = player("A");
  auto b = player("B");
  meet(*a, "R", 2, *b);
  a->send({{"t", "chatSub"}, {"channels", {"Quorvane"}}});
  Json manyProps = Json::object();
  for (int i = 0; i < 17; ++i) manyProps["k" + std::to_string(i)] = i;
  struct Case {
    Json msg;
    std::string code;
  };
  const std::vector<Case> cases = {
      {{{"t", "nick"}, {"name", std::string(33, 'n')}}, "nameLength"},
      {{{"t", "props"}, {"props", manyProps}}, "props"},
      {{{"t", "props"}, {"props", {{"col", std::string(129, 'x')}}}}, "props"},
      {{{"t", "roomProps"}, {"props", {{"Type", Json::array()}}}}, "props"},
      {{{"t", "chatPub"}, {"channel", "Quorvane"}, {"text", std::string(201, 'c')}}, "chatLength"},
      {{{"t", "stream"}, {"values", Json(std::vector<int>(17, 1))}}, "streamSize"},
      {{{"t", "stream"}, {"values", {std::string(600, 's')}}}, "streamSize"},
      {{{"t", "chatSub"}, {"channels", {std::string(33, 'q')}}}, "nameLength"},
      {{{"t", "master"}, {"actor", 99}}, "badMaster"},
  };
  // Each answer is awaited before the next message goes out, so an error can be matched to the
  // case that caused it.
  for (const Case& c : cases) {
    ASSERT_TRUE(a->send(c.msg));
    Json error = a->waitFor("error");
    EXPECT_EQ(error["code"], c.code) << c.msg;
    EXPECT_FALSE(error.value("message", "").empty()) << c.msg;
  }
  // Which of the six is refused is left open; waitFor steps over other messages until an error
  // comes.
  for (int i = 0; i < 6; ++i) a->send({{"t", "chatPub"}, {"channel", "Quorvane"}, {"text", "hi"}});
  EXPECT_EQ(a->waitFor("error")["code"], "chatRate");
  EXPECT_FALSE(a->ended()) << "single breaches do not close";
  b->drain();
  // Two cases break this limit: one by the number of values, 17, the other by the length of a
  // single value, 600.
  EXPECT_EQ(server().metric("ludo_errors_total{kind=\"streamSize\"}"), 2);
  EXPECT_NE(server().log().find("chatRate"), std::string::npos);
}

TEST_F(WireTest, OversizedMessageIsRefusedAndAHugeFrameCloses) {
  auto a = player("A");
  ASSERT_TRUE(a->sendText(R"({"t":"nick","name":")" + std::string(5000, 'x') + "\"}"));
  EXPECT_EQ(a->waitFor("error")["code"], "tooBig");
  a->send({{"t", "create"}, {"name", "R"}});
  EXPECT_TRUE(a->waitFor("joined").is_object()) << "a refused message leaves the connection working";

  // The result is not checked, because the server may close while the frame is still being
  // written.
  a->sendText(std::string(70000, 'x'));
  ASSERT_TRUE(a->waitEnded());
  // The client sees the close code, or a reset when the server's close overtakes the frame's tail.
  if (a->closeCode() != 0) {
    EXPECT_EQ(a->closeCode(), 1009);
  }
  // The server's own count shows the 1009 even when the client saw only a reset.
  EXPECT_EQ(server().metric("ludo_closes_total{code=\"1009\"}"), 1);
}

TEST_F(WireTest, FloodIsToldOnceASecondThenClosedWhileOthersPlayOn) {
  auto a = player("A");
  auto b = player("B");
  meet(*a, "R", 2, *b);
  auto flood = player("F");
  auto start = std::chrono::steady_clock::now();
  // Each send also runs the client's reads, so the errors gather in its inbox during the flood and
  // can be drained after the connection has ended.
  int sent = 0;
  while (sent < 1000 && flood->send({{"t", "props"}, {"props", {{"n", sent}}}})) ++sent;
  ASSERT_TRUE(flood->waitEnded());
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(flood->closeCode(), 1008);
  int told = 0;
  for (const Json& msg : flood->drain())
    if (msg["t"] == "error" && msg["code"] == "rate") ++told;
  EXPECT_GE(told, 1);
  // For example, a flood lasting 2.3 s may be told at the start and after 1 s and 2 s: 1 + 2 = 3
  // times.
  EXPECT_LE(told, 1 + static_cast<int>(took)) << "a flood is told at most once a second";
  double refused = server().metric("ludo_errors_total{kind=\"rate\"}");
  EXPECT_GE(refused, limits.strikeBurst + 1);
  EXPECT_LE(refused, limits.strikeBurst + 2) << "the burst, ten strikes, then the close";

  a->send({{"t", "stream"}, {"values", {"on"}}});
  EXPECT_EQ(b->waitFor("stream")["values"][0], "on");
}

TEST_F(WireTest, SocketsBeyondTheLimitAreTurnedAwayExactlyAtIt) {
  limits.maxConnections = 2;
  auto a = player("A");
  auto b = player("B");
  // The third socket, of any kind, is told the server is full: not one more is let in.
  EXPECT_EQ(TestClient::httpGet(server().port(), "/health").first, 503);
  // The upgrade is refused, so the handshake in the constructor throws.
  EXPECT_THROW(TestClient(server().port()), std::exception);
  a->close();
  a.reset();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int status = 0;
  // The server may notice the closed connection a little later, so the request is repeated until
  // it gets through or 3 s pass. The probe itself needs the place that A gave up, as B still holds
  // the other.
  while (status != 200 && std::chrono::steady_clock::now() < until) {
    status = TestClient::httpGet(server().port(), "/health").first;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200) << "a place that is given up is taken again";
  b->send({{"t", "create"}, {"name", "R"}});
  EXPECT_TRUE(b->waitFor("joined").is_object());
}

TEST_F(WireTest, ConnectionThatNeverSaysHelloIsClosed) {
  limits.helloTimeout = 0.3;
  auto silent = connect();
  ASSERT_TRUE(silent->waitEnded(3));
  EXPECT_EQ(silent->closeCode(), 1008);
}

TEST_F(WireTest, ShutdownSendsEveryClientACloseFrame) {
  auto a = player("A");
  auto b = player("B");
  meet(*a, "R", 2, *b);
  // Stopping runs on a thread of its own because the clients answer the close frame only while
  // this thread waits on them.
  std::thread stopper([&] { server().stop(); });
  bool aEnded = a->waitEnded(5);
  bool bEnded = b->waitEnded(5);
  // Joined before the assertion: ASSERT_TRUE returns on failure, and destroying a thread that is
  // still joinable ends the whole process.
  stopper.join();
  ASSERT_TRUE(aEnded && bEnded);
  EXPECT_EQ(a->closeCode(), 1001);
  EXPECT_EQ(b->closeCode(), 1001);
}

TEST_F(WireTest, ShutdownDoesNotWaitLongForAClientThatNeverAnswersTheClose) {
  auto a = player("A");
  auto silent = player("S");
  meet(*a, "R", 2, *silent);
  auto start = std::chrono::steady_clock::now();
  std::thread stopper([&] { server().stop(); });
  // Only A is waited on, so only A's side of the close handshake gets done; S's I/O is not run
  // again.
  EXPECT_TRUE(a->waitEnded(5));
  stopper.join();
  // S never reads again: the server gives up on its close handshake and stops all the same.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 4.5);
  EXPECT_EQ(a->closeCode(), 1001);
}
