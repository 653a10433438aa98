/*
 * Runs the server program as a child process and judges it by its output and exit status, with a
 * client connected where a live server is needed.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "TestClient.h"
#include "tests/support/ChildProcess.h"

namespace {

// The ludo-server program run with args.
class Program : public ChildProcess {
 public:
  explicit Program(std::vector<std::string> args) : ChildProcess(withProgram(std::move(args))) {}

 private:
  static std::vector<std::string> withProgram(std::vector<std::string> args) {
    args.insert(args.begin(), LUDO_SERVER_PROGRAM);
    return args;
  }
};

}  // namespace

TEST(ServerProgram, HelpListsEveryLimitWithItsDefault) {
  Program help({"--help"});
  // Waits for the line after this option, so that the text searched below has arrived.
  help.waitFor("--replay-limit.*\\n.*");
  EXPECT_EQ(help.exitStatus(), 0);
  for (const char* option :
       {"--bind TEXT=127.0.0.1", "--port UINT=7357", "--log-level", "--max-message-bytes UINT=4096",
        "--resume-grace FLOAT=20", "--idle-timeout FLOAT=10", "--max-connections UINT=20000"})
    EXPECT_NE(help.text().find(option), std::string::npos) << option;
}

TEST(ServerProgram, RefusesAnUnknownLevelOrAnAddressItCannotBind) {
  Program level({"--log-level", "loud"});
  EXPECT_NE(level.exitStatus(), 0);
  // The level is left at its default here, so the address is what makes the program fail.
  Program address({"--bind", "not-an-address", "--port", "0"});
  EXPECT_NE(address.exitStatus(), 0);
  EXPECT_NE(address.text().find("cannot serve"), std::string::npos) << address.text();
}

TEST(ServerProgram, SigtermSendsCloseFramesAndExitsCleanly) {
  // Port 0 lets the system choose a free port, so runs do not collide; the number is then read
  // from the log line.
  Program server({"--port", "0", "--log-level", "info"});
  std::string port = server.waitFor("listening on 127\\.0\\.0\\.1 port ([0-9]+)");
  ASSERT_FALSE(port.empty()) << server.text();
  TestClient client(static_cast<unsigned short>(std::stoi(port)));
  EXPECT_TRUE(client.hello().is_object());
  server.signal(SIGTERM);
  ASSERT_TRUE(client.waitEnded());
  // 1001 is the WebSocket code for an endpoint going away, unlike the 1000 of a normal close.
  EXPECT_EQ(client.closeCode(), 1001);
  EXPECT_EQ(server.exitStatus(), 0);
  EXPECT_NE(server.text().find("shutting down"), std::string::npos);
}
