#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/NetServices.h"
#include "tests/support/Harness.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/OnlineDevices.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;

std::string Line(Harness& h, int n) {
  return h.find("ConnectionPanelDetail" + std::to_string(n))->text->text;
}

// A game whose server address is address, with online play opened and frames stepped (a frame each
// few milliseconds of wall time, since the network answers in wall time) until the connecting panel
// gives a reason, at most 5 s.
void OpenOnlineAt(Harness& h, const std::string& address) {
  net::ClientSettings settings;
  settings.server = address;
  settings.service = {"ludo-test", "ludo-test", "1", ""};
  h.world().setServices(net::NetServices::create(settings));
  ASSERT_TRUE(P::OpenOnline(h));
  for (int i = 0; i < 500 && Line(h, 1).empty(); ++i) {
    h.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Where nobody answers, or the address asks for TLS this client does not speak, the connecting
// panel names the address, says why the attempt failed and that it is tried again.
TEST(ConnectingPanel, NamesTheAddressAndWhyItFails) {
  struct Case {
    std::string address;
    std::string reason;
  };
  const std::string port = std::to_string(FreeLoopbackPort());
  for (const Case& c : {Case{"ws://127.0.0.1:" + port, "Refused: no server answers at that address"},
                        Case{"wss://127.0.0.1:" + port,
                             "This game has no TLS: it reaches a server by a ws:// address, not wss://"}}) {
    Harness h;
    ASSERT_NO_FATAL_FAILURE(OpenOnlineAt(h, c.address));
    EXPECT_TRUE(P::Shown(h, "ConnectionPanel")) << c.address;
    EXPECT_EQ(Line(h, 0), "Server: " + c.address);
    EXPECT_EQ(Line(h, 1), c.reason);
    EXPECT_EQ(Line(h, 2), "Attempt 1, again every second");
  }
}

// An in-process service that refuses: the attempts count up once a second, the ring keeps turning on game time
// (and stands still while game time does), and once a connection is made the panel goes.
TEST(ConnectingPanel, CountsItsAttemptsTurnsOnGameTimeAndGoesWhenConnected) {
  net::InProcessServer::Settings refusing = OnlineServers::InProcessSettings();
  refusing.refuseConnections = true;
  OnlineDevices devices(1, refusing);
  devices.on(D::A, [](Harness& h) { ASSERT_TRUE(P::OpenOnline(h)); });
  devices.seconds(3.05);
  float turned = 0;
  devices.on(D::A, [&turned](Harness& h) {
    EXPECT_TRUE(P::Shown(h, "ConnectionPanel"));
    EXPECT_EQ(Line(h, 0).rfind("Server: ws://", 0), 0u) << Line(h, 0);
    EXPECT_EQ(Line(h, 1), "Refused: no server answers at that address");
    EXPECT_EQ(Line(h, 2), "Attempt 4, again every second");
    turned = h.find("ConnectionPanelSpinner")->transform.rotation;
    EXPECT_NE(turned, 0.0f);
    h.world().setTimeScale(0);
    h.frames(10);
    EXPECT_EQ(h.find("ConnectionPanelSpinner")->transform.rotation, turned) << "game time stands still";
    h.world().setTimeScale(1);
    h.frames(2);
    EXPECT_NE(h.find("ConnectionPanelSpinner")->transform.rotation, turned);
  });
  devices.inProcess().setRefuseConnections(false);
  ASSERT_TRUE(devices.runUntil(
      D::A, [](Harness&) { return P::Multi().Connected; }, 1.2));
  devices.on(D::A, [](Harness& h) { EXPECT_FALSE(P::Shown(h, "ConnectionPanel")); });
}

}  // namespace
