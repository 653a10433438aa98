// Reading the server's address as the desktop's command line and the browser's page give it.
#include <gtest/gtest.h>

#include "net/ServerAddress.h"

namespace {

TEST(ServerAddressTest, ReadsPlainAndSecureAddressesAndWritesThemBack) {
  struct Case {
    const char* text;
    bool secure;
    const char* host;
    const char* port;
    const char* path;
    const char* written;
  };
  // A path of "/" stands for none given and is left out when written back. In the last case the
  // host loses its brackets and port 0080 becomes 80; text() puts the brackets back.
  const Case cases[] = {
      {"ws://127.0.0.1:7357", false, "127.0.0.1", "7357", "/", "ws://127.0.0.1:7357"},
      {"wss://play.example.org:443/", true, "play.example.org", "443", "/", "wss://play.example.org:443"},
      {"ws://[::1]:0080/play", false, "::1", "80", "/play", "ws://[::1]:80/play"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto a = net::ServerAddress::parse(c.text);
    // Stops the test here, since the checks below dereference the result.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->secure(), c.secure);
    EXPECT_EQ(a->host(), c.host);
    EXPECT_EQ(a->port(), c.port);
    EXPECT_EQ(a->path(), c.path);
    EXPECT_EQ(a->text(), c.written);
  }
}

TEST(ServerAddressTest, RefusesWhatIsNoWebSocketAddress) {
  // Among these, a missing port is refused rather than defaulted, and 0 and 65536 lie just outside
  // the valid range 1 to 65535.
  for (const char* text : {"http://127.0.0.1:7357", "wss://host", "ws://host:0", "ws://host:65536",
                           "ws://ho st:80", "ws://[::1/x", "ws://host:80/a b", "wss://"}) {
    SCOPED_TRACE(text);
    // Fresh for each address, so an earlier reason cannot satisfy the check.
    std::string why;
    EXPECT_FALSE(net::ServerAddress::parse(text, &why));
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace

TEST(ServerAddressTest, ReadsTheAddressesOfSeveralNodesAndNamesTheOneThatIsWrong) {
  auto list = net::ServerAddress::parseList(
      net::ServerAddress::joinList({"ws://10.0.0.1:7001", "ws://[::1]:7002/p"}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text(), "ws://10.0.0.1:7001");
  EXPECT_EQ(list[1].text(), "ws://[::1]:7002/p");
  EXPECT_EQ(net::ServerAddress::parseList("ws://a:1").size(), 1u);
  for (const char* text : {"ws://a:1,", ",ws://a:1", "ws://a:1,http://b:2", ""}) {
    SCOPED_TRACE(text);
    std::string why;
    EXPECT_TRUE(net::ServerAddress::parseList(text, &why).empty());
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  // The second entry has no port, so the reason must quote it.
  net::ServerAddress::parseList("ws://a:1,ws://b", &why);
  EXPECT_NE(why.find("ws://b"), std::string::npos) << why;
}
