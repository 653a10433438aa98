#include "RulesFixture.h"

using Ending = server::RoomManager::Ending;

// One client address cannot hold the server: its connections, hellos and players waiting for a
// resume are bounded, and waiting players never take the places kept for new ones.
class AddressLimitsTest : public RulesTest {
 protected:
  void SetUp() override {
    limits.maxConnectionsPerAddress = 3;
    limits.hellosPerSecond = 1;
    limits.helloBurst = 4;
    limits.maxWaitingPerAddress = 2;
    address = "192.0.2.1";
  }
  bool welcomed(const Client& c) const { return c.peer.last(P::kWelcome).is_object(); }
};

TEST_F(AddressLimitsTest, ConnectionsFromOneAddressAreBounded) {
  connect("A");
  connect("B");
  connect("C");
  Client& d = connect("D");
  EXPECT_EQ(d.id, 0u);
  EXPECT_EQ(d.peer.errors(), std::vector<std::string>{P::kAddressFull});
  EXPECT_EQ(d.peer.closeCode, P::kCloseTryLater);
  address = "198.51.100.7";
  EXPECT_TRUE(welcomed(connect("E"))) << "another address is not held back";
  address = "192.0.2.1";
  rules().end(clients[0].id, Ending::Closed, now);
  now += 1;  // a hello's worth of refill
  EXPECT_TRUE(welcomed(connect("F"))) << "a closed connection frees its place";
}

TEST_F(AddressLimitsTest, HellosFromOneAddressAreRateLimited) {
  for (int i = 0; i < 4; ++i) rules().end(connect().id, Ending::Closed, now);
  Client& fifth = connect();
  EXPECT_EQ(fifth.peer.errors(), std::vector<std::string>{P::kRate});
  EXPECT_EQ(fifth.peer.last(P::kError)["about"], P::kHello);
  EXPECT_EQ(fifth.peer.closeCode, P::kCloseTryLater);
  address = "198.51.100.7";
  EXPECT_TRUE(welcomed(connect())) << "another address says hello meanwhile";
  address = "192.0.2.1";
  now += 1;
  EXPECT_TRUE(welcomed(connect())) << "the bucket refills";
}

TEST_F(AddressLimitsTest, OneAddressHoldsFewPlayersWaitingForAResume) {
  limits.hellosPerSecond = 100;
  limits.helloBurst = 100;
  address = "198.51.100.7";
  Client& host = connect("Host");
  create(host, "R", Json::object(), 4);
  address = "192.0.2.1";
  Client& first = connect("First");
  join(first, "R");
  rules().end(first.id, Ending::Dropped, now);
  now += 0.1;
  rules().end(connect().id, Ending::Dropped, now);
  EXPECT_TRUE(host.peer.of(P::kGone).empty()) << "within the share of one address";
  now += 0.1;
  rules().end(connect().id, Ending::Dropped, now);
  EXPECT_EQ(host.peer.last(P::kGone)["actor"], 2) << "the address's oldest waiting player gives way";
  EXPECT_EQ(rules().gauges().waitingForResume, 2u);
}

// The probe's lockout: one address says hello and drops again and again, and a genuine player from
// elsewhere must still get in.
TEST_F(AddressLimitsTest, HelloAndDropFromOneAddressLocksNobodyOut) {
  limits.maxConnections = 20;
  for (int i = 0; i < 2000; ++i) {
    now += 0.001;
    Client& c = connect();
    if (c.id) rules().end(c.id, Ending::Dropped, now);
  }
  EXPECT_LE(rules().gauges().players, limits.maxWaitingPerAddress);
  address = "203.0.113.9";
  EXPECT_TRUE(welcomed(connect("Genuine")));
}

// Many addresses together: the players waiting for a resume never hold the share kept for new ones.
TEST_F(AddressLimitsTest, WaitingPlayersLeaveRoomForNewOnes) {
  limits.maxConnections = 20;
  limits.newPlayerShare = 0.25;
  for (int i = 0; i < 40; ++i) {
    address = "10.0.0." + std::to_string(i);
    Client& c = connect();
    ASSERT_TRUE(welcomed(c)) << i;
    rules().end(c.id, Ending::Dropped, now);
    EXPECT_LE(rules().gauges().waitingForResume, 15u);
  }
  for (int i = 0; i < 5; ++i) {
    address = "172.16.0." + std::to_string(i);
    EXPECT_TRUE(welcomed(connect("New"))) << i;
  }
}
