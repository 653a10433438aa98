/*
 * Runs ChatManager on a loaded board against fake online services, on both boards for the main
 * cases. Outgoing text goes from ChatInput to the fake client's published list, as the text, a ~
 * and the name of the sender's panel. Incoming messages wait in the client's pending list until a
 * frame takes them in and shows them in a bubble. The two ways are not joined: what is sent
 * appears only if the test delivers it. Boot has to set the match state and the services before it
 * loads the scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../support/FakeOnlineServices.h"
#include "../support/Harness.h"
#include "chat/ChatManager.h"
#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// An empty colour leaves the "col" property out altogether, which is how a player without a colour
// is made.
eng::RoomPlayer Player(int actor, const std::string& nickname, const std::string& colour, bool local) {
  eng::RoomPlayer p;
  p.actor = actor;
  p.nickname = nickname;
  if (!colour.empty()) p.properties["col"] = colour;
  p.properties["GameType"] = "Ludo";
  p.isLocal = local;
  return p;
}

// An online board on this device, played as "ana" (Red) against "ben" (Blue), with services that
// talk to nobody: the chat client's record shows what the chat asked for, and the test delivers what
// the chat service would.
class Chat : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { Boot(GetParam(), "Red"); }

  void Boot(const std::string& scene, const std::string& localColour, bool online = true,
            bool reachable = true) {
    MultiPlayer::IsMultiplayer() = online;
    MultiPlayer::MineIs() = localColour;
    DiceAndTurn::colors() = DiceAndTurnSnake::colors() = {"Red", "Blue"};
    auto made = std::make_unique<FakeOnlineServices>();
    // The world takes ownership below, so the plain pointer is kept first; the tests use it to
    // reach the fake's room and chat record.
    services = made.get();
    services->setChatReachable(reachable);
    eng::RoomState room;
    room.name = "den";
    room.properties["Type"] = scene == MatchColors::LudoScene ? "Ludo" : "Snake";
    room.players = {Player(1, "ana", localColour, true), Player(2, "ben", "Blue", false)};
    room.masterActor = 1;
    services->fakeRooms().enterRoom(room);
    h.world().setServices(std::move(made));
    h.load(scene);
    // This first frame lets the chat client connect and join its channel, so tests start with the
    // chat up, unless the service was made unreachable.
    h.frame();
  }

  // Gives the live record, not a copy: a reference taken early shows what happens later.
  FakeChatService::Record& client() {
    EXPECT_EQ(services->chats().size(), 1u) << "one chat client per board";
    return *services->chats().front();
  }
  // Delivers messages from senders on the game's channel, and runs the frame that takes them in.
  void Arrive(const std::vector<std::string>& senders, const std::vector<std::string>& messages) {
    client().pending.push_back({ChatManager::kChannel, senders, messages});
    h.frame();
  }
  eng::Object& Bubble(const std::string& colour) { return *h.find(colour + "Bubble"); }
  std::string BubbleText(const std::string& colour) { return h.find(colour + "BubbleText")->text->text; }
  // Opens the chat box with the local player's chat control, as the room's local player gets it.
  void OpenChatBox() {
    h.find("RedChat")->setActive(true);
    ASSERT_TRUE(h.tap("RedChat"));
    ASSERT_TRUE(h.find("ChatBox")->activeSelf());
  }

  Harness h;
  FakeOnlineServices* services = nullptr;
};

TEST_P(Chat, ConnectsWithTheChatSettingsAsTheNicknameAndJoinsTheChannelOnceTheConnectionIsUp) {
  FakeChatService::Record& c = client();
  EXPECT_EQ(c.appId, "chat-app");
  EXPECT_EQ(c.appVersion, "1.0");
  EXPECT_EQ(c.userId, "ana");
  EXPECT_EQ(h.world().find("ChatManager")->getComponent<ChatManager>()->Uid, "ana");
  // The fake answers the connection at the client's first service call, in the first frame.
  EXPECT_EQ(c.subscribed, std::vector<std::string>{"Quorvane"});
  EXPECT_EQ(c.status, 2);
  // Copied as a number, because c keeps counting while the five frames run.
  int calls = c.serviceCalls;
  h.frames(5);
  EXPECT_EQ(c.serviceCalls, calls + 5) << "serviced once per frame";
}

TEST_P(Chat, RedSendsHiWhichShowsOnlyWhenDeliveredAndIsHiddenThreeSecondsLater) {
  OpenChatBox();
  ASSERT_TRUE(h.type("ChatInput", "Hi"));
  ASSERT_TRUE(h.tap("SendButton"));
  // Each entry pairs the channel with the message; the local colour Red turns the typed "Hi" into
  // "Hi~RedPanel".
  EXPECT_EQ(client().published,
            (std::vector<std::pair<std::string, std::string>>{{"Quorvane", "Hi~RedPanel"}}));
  EXPECT_FALSE(h.find("ChatBox")->activeSelf()) << "sending closes the chat box";
  EXPECT_EQ(h.find("ChatInput")->input->text, "") << "and the box opens empty next time";
  // One more frame, so that a bubble shown locally without waiting for the service would be
  // caught.
  h.frame();
  EXPECT_FALSE(Bubble("Red").activeSelf()) << "nothing is shown before the service delivers it";

  // Senders are actor numbers written as text: "1" is ana, the local player.
  Arrive({"1"}, {"Hi~RedPanel"});
  EXPECT_TRUE(Bubble("Red").activeInHierarchy());
  EXPECT_EQ(BubbleText("Red"), "Hi");
  EXPECT_FALSE(Bubble("Blue").activeSelf());
  // 2.9 s and then 0.2 s more put the checks at 2.9 and 3.1 s, on either side of the three-second
  // limit.
  h.seconds(2.9);
  EXPECT_TRUE(Bubble("Red").activeSelf());
  h.seconds(0.2);
  EXPECT_FALSE(Bubble("Red").activeSelf());
}

TEST_P(Chat, OfOneDeliveryOnlyTheSendersOwnPanelsShowAndTheRestAreLeftOut) {
  // Senders and messages pair up by position, so the fifth, "B~RedPanel~BluePanel", comes from
  // player 2. The part after the first ~ names the panel: here Red's, so it is refused although
  // Blue's follows. The last message, also from player 2, is refused likewise, which is why Red
  // still reads "Hi" at the end.
  Arrive({"9", "1", "1", "1", "2", "1", "2", "2"},
         {"Z~RedPanel",            // not a player of the room
          "no separator",          // no "~"
          "A~Nowhere~RedPanel",    // typed with a "~": names an object that does not exist
          "D~Dice~RedPanel",       // names an object that is not the sender's panel
          "B~RedPanel~BluePanel",  // names the other player's panel
          "Hi~RedPanel",           //
          "Yo~BluePanel~BluePanel", "late~RedPanel"});
  EXPECT_EQ(BubbleText("Red"), "Hi");
  EXPECT_EQ(BubbleText("Blue"), "Yo") << "only the part before the first ~";
  EXPECT_TRUE(Bubble("Red").activeSelf());
  EXPECT_TRUE(Bubble("Blue").activeSelf());
  EXPECT_FALSE(Bubble("Yellow").activeSelf());
  EXPECT_FALSE(Bubble("Green").activeSelf());
  eng::Object* dice = h.find("Dice");
  for (eng::Object* child : dice->children())
    EXPECT_TRUE(child->activeSelf()) << child->name() << " untouched";
  EXPECT_TRUE(h.logged("player \"9\", who is not in the room"));
  EXPECT_TRUE(h.logged("not the sender's panel"));
}

// Senders are told apart by their player number, not by their nickname: two players of one name
// both chat, and one who takes another's colour after the start speaks only on his own panel.
TEST_P(Chat, SendersAreMatchedByPlayerNumberAndShowOnTheColourTheyHeldAtTheStart) {
  eng::RoomState room = *services->rooms().room();
  room.players[1].nickname = "ana";
  services->fakeRooms().enterRoom(room);
  // The colours are keyed by actor number and set by hand here. A sender's panel must come from
  // this record and not from his "col" property, which he can change during the match.
  MatchContext::Current().multiPlayer.coloursAtStart = {{1, "Red"}, {2, "Blue"}};
  Arrive({"2", "1"}, {"from Blue~BluePanel", "from Red~RedPanel"});
  EXPECT_EQ(BubbleText("Blue"), "from Blue");
  EXPECT_EQ(BubbleText("Red"), "from Red");
  // Lets both bubbles run out, or the check that Red's stays hidden would find the old one still
  // up.
  h.seconds(3.1);

  room.players[1].properties["col"] = "Red";  // the joiner takes Red's colour
  services->fakeRooms().enterRoom(room);
  Arrive({"2"}, {"I resign~RedPanel"});
  EXPECT_FALSE(Bubble("Red").activeSelf()) << "not on the victim's panel";
  EXPECT_TRUE(h.logged("Chat: message from \"ana\" (player 2) for \"RedPanel\", not the sender's panel"));
}

TEST_P(Chat, TwoMessagesTwoSecondsApartShowTheSecondUntilTheFirstOnesTimerHidesIt) {
  Arrive({"2"}, {"one~BluePanel"});
  h.seconds(2);
  Arrive({"2"}, {"two~BluePanel"});
  EXPECT_EQ(BubbleText("Blue"), "two");
  // Counted from the first message, the second arrives at 2 s and the checks fall at 2.9 and 3.1
  // s. The second message replaces the text but does not restart the running timer.
  h.seconds(0.9);
  EXPECT_TRUE(Bubble("Blue").activeSelf());
  h.seconds(0.2);
  EXPECT_FALSE(Bubble("Blue").activeSelf()) << "hidden 1 s after the second arrived";
}

TEST_P(Chat, AnEmptyTextIsSentAndShowsAnEmptyBubble) {
  OpenChatBox();
  ASSERT_TRUE(h.tap("SendButton"));
  EXPECT_FALSE(h.find("ChatBox")->activeSelf());
  ASSERT_EQ(client().published.size(), 1u);
  EXPECT_EQ(client().published[0].second, "~RedPanel");
  // Delivers exactly what was published, so the form written on the way out is also shown to be
  // readable on the way in.
  Arrive({"1"}, {client().published[0].second});
  EXPECT_TRUE(Bubble("Red").activeSelf());
  EXPECT_EQ(BubbleText("Red"), "");
}

TEST_P(Chat, TheBubbleTimerStandsStillWhileTheLeaveWarningIsUp) {
  Arrive({"2"}, {"wait~BluePanel"});
  h.seconds(1);
  ASSERT_TRUE(h.tap("LeaveButton"));
  h.seconds(5);
  EXPECT_TRUE(Bubble("Blue").activeSelf());
  ASSERT_TRUE(h.tap("No"));
  // Only time without the warning counts: 1 s before it and 1.9 s after make 2.9, and the last 0.2
  // pass the limit. The 5 s in between add nothing.
  h.seconds(1.9);
  EXPECT_TRUE(Bubble("Blue").activeSelf());
  h.seconds(0.2);
  EXPECT_FALSE(Bubble("Blue").activeSelf());
}

TEST_P(Chat, TextsAreCutToTwoHundredCharactersOnTheWayOutAndInWithTheCutNoted) {
  std::string longText;
  // Two bytes per character tell a cut by characters from one by bytes: 200 characters are 400
  // bytes here, while 200 bytes would hold only 100 of them.
  for (int i = 0; i < 250; ++i) longText += "\xC3\xA9";  // 250 two-byte characters
  std::string cut;
  for (int i = 0; i < 200; ++i) cut += "\xC3\xA9";
  // The chat box's field takes fewer characters as typed; a front-end may still put more in it.
  OpenChatBox();
  h.find("ChatInput")->input->text = longText;
  ASSERT_TRUE(h.tap("SendButton"));
  ASSERT_EQ(client().published.size(), 1u);
  // The panel's name is added after the cut, so a long text cannot push it out of the message.
  EXPECT_EQ(client().published[0].second, cut + "~RedPanel");
  EXPECT_TRUE(h.logged("cut from 250 to 200 characters"));

  // The text arrives uncut, as another sender might send it, so the receiving side has to apply
  // the limit by itself.
  Arrive({"2"}, {longText + "~BluePanel"});
  EXPECT_EQ(BubbleText("Blue"), cut);
}

TEST_P(Chat, LeavingTheBoardHangsUpTheChatClient) {
  FakeChatService::Record& c = client();
  ASSERT_TRUE(c.connected);
  h.load(MatchColors::MenuScene);
  EXPECT_TRUE(c.disconnected);
  EXPECT_FALSE(c.connected);
}

INSTANTIATE_TEST_SUITE_P(BothBoards, Chat, ::testing::Values(MatchColors::LudoScene, MatchColors::SnakeScene),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so fixed words stand in for the scene names.
                           return info.param == MatchColors::LudoScene ? "Ludo" : "Snakes";
                         });

class ChatOddCases : public Chat {
 protected:
  // Left empty so that each case can call Boot with its own arguments; the inherited one would
  // also ask for a parameter, which a TEST_F does not have.
  void SetUp() override {}
};

TEST_F(ChatOddCases, WithoutAColourTheMessageGoesOutWithAnEmptyColourAndShowsNowhere) {
  Boot(MatchColors::LudoScene, "");
  OpenChatBox();
  ASSERT_TRUE(h.type("ChatInput", "Hi"));
  ASSERT_TRUE(h.tap("SendButton"));
  ASSERT_EQ(client().published.size(), 1u);
  // With no colour to put before it, the name after the ~ is just "Panel", which belongs to none
  // of the colours, so delivering it opens no bubble.
  EXPECT_EQ(client().published[0].second, "Hi~Panel");
  Arrive({"1"}, {"Hi~Panel"});
  for (const std::string& colour : MatchColors::All()) EXPECT_FALSE(Bubble(colour).activeSelf()) << colour;
}

TEST_F(ChatOddCases, WhenTheChatServiceCannotBeReachedNothingIsSentOrShownAndTheMatchGoesOn) {
  Boot(MatchColors::LudoScene, "Red", true, false);
  // Ten frames give the client several chances to connect before it is found without a channel.
  h.frames(10);
  FakeChatService::Record& c = client();
  EXPECT_TRUE(c.subscribed.empty());
  OpenChatBox();
  ASSERT_TRUE(h.type("ChatInput", "Hi"));
  ASSERT_TRUE(h.tap("SendButton"));
  EXPECT_TRUE(c.published.empty());
  EXPECT_FALSE(h.find("ChatBox")->activeSelf()) << "the box closes all the same";
  // Even a message already waiting in the service must not reach a client that never connected.
  c.pending.push_back({ChatManager::kChannel, {"2"}, {"Yo~BluePanel"}});
  h.frame();
  EXPECT_FALSE(Bubble("Blue").activeSelf());
  // A scripted 4 lets the check below tell that this very roll was carried out.
  h.random().dice({4});
  ASSERT_TRUE(h.tap("Dice"));
  h.seconds(0.6);
  EXPECT_EQ(DiceAndTurn::turn()->DestValue, 4) << "the match goes on";
}

TEST_F(ChatOddCases, ALocalMatchMakesNoChatClient) {
  // The services and the room are set up as in the online cases; only the multiplayer flag
  // differs, so it alone must keep the chat client from being made.
  Boot(MatchColors::LudoScene, "", false);
  EXPECT_TRUE(services->chats().empty());
  EXPECT_FALSE(h.tap("RedChat")) << "the chat control is hidden in a local match";
}

}  // namespace
