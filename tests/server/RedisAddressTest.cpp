// Reading where the shared rooms live: one Redis, or the master that Redis Sentinel names.
#include <gtest/gtest.h>

#include <stdexcept>

#include "server/RedisAddress.h"

namespace {

using server::RedisAddress;

TEST(RedisAddressTest, ReadsAPlainRedisAndSentinels) {
  RedisAddress plain = RedisAddress::parse("redis://127.0.0.1:6379");
  EXPECT_FALSE(plain.sentinel());
  ASSERT_EQ(plain.endpoints().size(), 1u);
  EXPECT_EQ(plain.endpoints()[0], RedisAddress::Endpoint("127.0.0.1", 6379));

  RedisAddress watched = RedisAddress::parse("sentinel://s1:26379,[::1]:26380,10.0.0.3:26381/ludo");
  EXPECT_TRUE(watched.sentinel());
  EXPECT_EQ(watched.master(), "ludo");
  ASSERT_EQ(watched.endpoints().size(), 3u);
  // The brackets only keep the colons of an IPv6 address apart from its port: the endpoint holds
  // the bare address, while text() gives the bracketed form.
  EXPECT_EQ(watched.endpoints()[1], RedisAddress::Endpoint("::1", 26380));
  EXPECT_EQ(watched.text(), "sentinel://s1:26379,[::1]:26380,10.0.0.3:26381/ludo");
}

TEST(RedisAddressTest, RefusesWhatIsNoRedisAddress) {
  // Ports must lie within 1 to 65535, so 0 and 70000 both fail. The sentinel forms lack a master
  // name, leave an empty entry after the comma, give a port that is no number, or list no host at
  // all.
  for (const char* url : {"127.0.0.1:6379", "redis://host", "redis://host:0", "redis://host:70000",
                          "redis://:6379", "sentinel://host:26379", "sentinel://host:26379/",
                          "sentinel://host:26379,/ludo", "sentinel://host:x/ludo", "sentinel:///ludo"}) {
    SCOPED_TRACE(url);
    EXPECT_THROW(RedisAddress::parse(url), std::invalid_argument);
  }
}

}  // namespace
