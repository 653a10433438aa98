// A game that restarts in the middle of an online match (the app closed and opened again, the page
// reloaded) comes straight back to the same board, rebuilt from the turn records the room kept, and
// plays on; the opponent sees the player "reconnecting" meanwhile. A rejoin the server refuses opens
// the menu with a note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/MachineAI.h"
#include "ludo/CellLookup.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/HoldingDatas.h"
#include "match/MatchColors.h"
#include "match/TurnCore.h"
#include "online/MultiPlayer.h"
#include "online/Rejoin.h"
#include "online/Replica.h"
#include "online/ReplicaSnake.h"
#include "platform/DataFolder.h"
#include "platform/OnlineServices.h"
#include "sim/BoardSnapshot.h"
#include "tests/support/OnlineBoardFixture.h"
#include "tests/support/OnlinePlayer.h"

namespace {

using D = OnlineDevices::Device;
using P = OnlinePlayer;


class RejoinBoard : public OnlineBoardFixture {
 protected:
  RejoinBoard() : OnlineBoardFixture(OnlineServers::InProcessSettingsWithGrace()) {}

  // Each device's own colour is played by the computer once this device holds the stream.
  static void PlayOwnColour(Harness& h) {
    eng::OnlineServices* services = h.world().services();
    TurnCore* turn = TurnCore::OnBoard();
    if (!services || !turn || !services->rooms().isMasterClient() || MachineAI::MachineTurn()) return;
    if (turn->IsTurnOf == MultiPlayer::MineIs() && turn->allowDice) MachineAI::MachineTurn() = true;
  }
  static void ComputerPlaysOwnColour(Harness&) { MachineAI::UnderMachine() = {MultiPlayer::MineIs()}; }

  // The board between two moves: every ghuti, as a spectator reads it.
  static std::string Settled(Harness& h) {
    TurnCore* turn = TurnCore::OnBoard();
    TurnReplay* replay = Ludo() ? static_cast<TurnReplay*>(Replica::replica().get())
                                : static_cast<TurnReplay*>(ReplicaSnake::replica().get());
    if (!turn || !replay || !turn->allowDice || replay->Waiting() || !replay->DiceDone || Rejoin::Rebuilding())
      return {};
    return BoardSnapshot::Take(h.world(), Ludo()).GhutisText();
  }
  // True when every board of part shows in whole, in the same order (a device that has the next
  // record waiting plays it at once and so never rests on the board between).
  static bool InOrder(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    size_t at = 0;
    for (const std::string& board : part) {
      while (at < whole.size() && whole[at] != board) ++at;
      if (at == whole.size()) return false;
    }
    return true;
  }

  // Frames of both devices, each playing its own colour, for seconds of game time; the boards
  // between moves are added to a and b (each one once, in order).
  void play(double seconds, std::vector<std::string>* a = nullptr, std::vector<std::string>* b = nullptr) {
    for (double t = 0; t < seconds; t += devices.frameTime()) {
      devices.on(D::A, PlayOwnColour);
      devices.on(D::B, PlayOwnColour);
      devices.frames(1);
      for (auto [d, list] : {std::pair{D::A, a}, std::pair{D::B, b}}) {
        if (!list) continue;
        std::string board = devices.on(d, Settled);
        if (!board.empty() && (list->empty() || list->back() != board)) list->push_back(board);
      }
    }
  }

  // The name device A shows for the colour of B's player.
  std::string NameOfB(const std::string& colourOfB) {
    return devices.on(D::A, [&](Harness& h) {
      eng::Object* panel = h.find(colourOfB + "Panel");
      eng::Object* label = panel ? panel->child(1) : nullptr;
      return label && label->text ? label->text->text : std::string("(no panel)");
    });
  }
  // The note device A shows under the name of B's player, or empty while it is hidden.
  std::string NoteOfB(const std::string& colourOfB) {
    return devices.on(D::A, [&](Harness& h) {
      eng::Object* note = h.find(colourOfB + "AwayNote");
      eng::Object* text = h.find(colourOfB + "AwayNoteText");
      return note && note->activeInHierarchy() && text->text ? text->text->text : std::string();
    });
  }

  // B's game restarts as a player's would: the splash, then the menu, and from there the board.
  void restartB(uint64_t seed) {
    devices.restart(D::B, seed);
    devices.on(D::B, [](Harness& h) {
      h.sound().clear();
      h.load(MatchColors::SplashScene);
    });
  }
  static bool Rebuilt(Harness& h) {
    return OnBoard(h) && !Rejoin::Rebuilding() && Rejoin::Of(h.world()) &&
           Rejoin::Of(h.world())->replayed() > 0;
  }
  static std::string SavedFile(Harness& h) { return h.dataFolder() + "/" + Rejoin::kFileName; }
};

TEST_P(RejoinBoard, ARestartMidMatchComesBackToTheSameBoardWhileTheOpponentSeesItReconnecting) {
  for (D d : {D::A, D::B}) devices.on(d, ComputerPlaysOwnColour);
  play(25);
  const std::string colourOfB = devices.on(D::B, [](Harness&) { return MultiPlayer::MineIs(); });
  ASSERT_EQ(NameOfB(colourOfB), "Bo");
  ASSERT_TRUE(devices.on(D::B, [](Harness& h) { return Rejoin::Read(SavedFile(h)).has_value(); }))
      << "the match under way is kept in the data folder";

  restartB(22);
  bool sawReconnecting = false;
  for (int i = 0; i < 60 * 10 && !devices.on(D::B, Rebuilt); ++i) {
    play(devices.frameTime());
    sawReconnecting = sawReconnecting || (NoteOfB(colourOfB).rfind("reconnecting ", 0) == 0 && NameOfB(colourOfB) == "Bo");
  }
  ASSERT_TRUE(devices.on(D::B, Rebuilt)) << "the restarted game is back on the board, rebuilt";
  EXPECT_TRUE(sawReconnecting) << "the opponent's board showed the player reconnecting, not a silent wait";
  EXPECT_TRUE(devices.on(D::B, [](Harness& h) { return h.sound().effects().empty(); }))
      << "the rebuild replays the past in silence";
  devices.on(D::B, ComputerPlaysOwnColour);
  play(0.2);
  EXPECT_EQ(NoteOfB(colourOfB), "") << "back: the note is gone";

  std::vector<std::string> a, b;
  play(40, &a, &b);
  ASSERT_GE(b.size(), 4u) << "the match went on";
  // Over a real network a busy machine may hand a device two records at once, and it then never
  // rests on the board between them; there the boards at rest below are the check.
  if (Services() == OnlineDevices::Services::InProcess)
    EXPECT_TRUE(InOrder(b, a)) << "every board the rejoined device rested on, the other one had, in order";
  // Nobody plays on: both boards come to rest on the same one.
  for (D d : {D::A, D::B}) devices.on(d, [](Harness&) { MachineAI::UnderMachine().clear(); });
  devices.seconds(5);
  auto snapshot = [](Harness& h) { return BoardSnapshot::Take(h.world(), Ludo()); };
  const BoardSnapshot restA = devices.on(D::A, snapshot), restB = devices.on(D::B, snapshot);
  EXPECT_EQ(BoardSnapshot::Difference(restA, restB), "");
  EXPECT_EQ(restA.Digest(), restB.Digest());
}

TEST_P(RejoinBoard, ARejoinTheServerRefusesOpensTheMenuWithANote) {
  for (D d : {D::A, D::B}) devices.on(d, ComputerPlaysOwnColour);
  play(5);
  // The file as it was, with a token that the next rejoin spends.
  const std::string old = devices.on(D::B, [](Harness& h) {
    return eng::DataFolder::readFirstLine(SavedFile(h)).value_or("");
  });
  ASSERT_FALSE(old.empty());
  restartB(22);
  for (int i = 0; i < 60 * 10 && !devices.on(D::B, Rebuilt); ++i) play(devices.frameTime());
  ASSERT_TRUE(devices.on(D::B, Rebuilt));

  devices.restart(D::B, 23);
  devices.on(D::B, [&old](Harness& h) {
    ASSERT_TRUE(eng::DataFolder::writeLine(SavedFile(h), old));
    h.load(MatchColors::SplashScene);
  });
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return P::AlertText(h).find("could not be rejoined") != std::string::npos; }, 10))
      << "the menu tells why the match did not come back";
  devices.on(D::B, [](Harness& h) {
    EXPECT_EQ(h.world().activeScene(), MatchColors::MenuScene);
    EXPECT_FALSE(Rejoin::Read(SavedFile(h)).has_value()) << "the file is cleared";
  });
}

// On the Ludo board, a restart between the player's own roll and his choice.
class RejoinChoice : public RejoinBoard {
 protected:
  // The first ghuti of the colour on turn that the roll on h's board may move, or null.
  static eng::Object* Choosable(Harness& h) {
    DiceAndTurn* ludo = DiceAndTurn::turn().get();
    for (eng::Object* g : h.world().tagged(ludo->IsTurnOf)) {
      const HoldingDatas* held = g->getComponent<HoldingDatas>();
      if (!held || held->GotOver || (!held->InBoard && ludo->DestValue != 6)) continue;
      if (held->InBoard && held->AboutToRipe &&
          held->max - CellLookup::NumberOf(held->CurrentCell.get()) < ludo->DestValue)
        continue;
      return g;
    }
    return nullptr;
  }
  // True when B's own roll is shown and his board waits for him to choose.
  static bool WaitsForOwnChoice(Harness& h) {
    DiceAndTurn* ludo = DiceAndTurn::turn().get();
    return ludo && ludo->IsTurnOf == MultiPlayer::MineIs() && ludo->AllowedSelection && !ludo->AllowMove &&
           !ludo->Shaking() && ludo->DestValue > 0 && Choosable(h);
  }
};

// Bo rolls a 6 and, before he taps a ghuti, his game restarts: the rebuilt board is his to choose on
// at once, his ghutis marked, and his tap moves the ghuti on both boards.
TEST_P(RejoinChoice, ARestartBetweenTheOwnRollAndTheChoiceLeavesTheChoiceToThePlayer) {
  devices.on(D::A, ComputerPlaysOwnColour);
  bool waiting = false;
  for (int i = 0; i < 60 * 120 && !waiting; ++i) {
    // Bo taps the dice on his turn and chooses by the computer's rules, except on a 6 with a ghuti
    // still in base, where he waits.
    devices.on(D::B, [](Harness& h) {
      DiceAndTurn* ludo = DiceAndTurn::turn().get();
      if (!ludo || ludo->IsTurnOf != MultiPlayer::MineIs() || !h.world().services()->rooms().isMasterClient())
        return;
      if (ludo->allowDice) h.tap(*ludo->Dice);
      if (WaitsForOwnChoice(h) && ludo->DestValue != 6) h.tap(*Choosable(h));
    });
    play(devices.frameTime());
    waiting = devices.on(D::B, [](Harness& h) {
      if (!WaitsForOwnChoice(h) || DiceAndTurn::turn()->DestValue != 6) return false;
      for (eng::Object* g : h.world().tagged(MultiPlayer::MineIs()))
        if (!g->getComponent<HoldingDatas>()->InBoard) return true;
      return false;
    });
  }
  ASSERT_TRUE(waiting) << "Bo rolled a 6 with a ghuti in base and has not chosen";
  devices.frames(10);  // the roll goes out and is kept

  restartB(31);
  ASSERT_TRUE(devices.runUntil(
      D::B, [](Harness& h) { return OnBoard(h) && !Rejoin::Rebuilding(); }, 3))
      << "the rebuilt board is live at once: the roll waits for its own player";
  devices.on(D::B, [](Harness& h) {
    ASSERT_TRUE(WaitsForOwnChoice(h)) << "the roll is Bo's to use";
    EXPECT_TRUE(Choosable(h)->animator->getBool("Blink")) << "his ghutis are marked";
    ASSERT_TRUE(h.tap(*Choosable(h)));
    EXPECT_TRUE(DiceAndTurn::turn()->AllowMove) << "his tap starts the move";
  });
  devices.seconds(5);
  auto snapshot = [](Harness& h) { return BoardSnapshot::Take(h.world(), true); };
  EXPECT_EQ(BoardSnapshot::Difference(devices.on(D::A, snapshot), devices.on(D::B, snapshot)), "");
}

INSTANTIATE_TEST_SUITE_P(Boards, RejoinChoice, OnlineBoardFixture::Params({MatchColors::LudoScene}),
                         OnlineBoardFixture::Name);

INSTANTIATE_TEST_SUITE_P(Boards, RejoinBoard,
                         OnlineBoardFixture::Params({MatchColors::LudoScene, MatchColors::SnakeScene}),
                         OnlineBoardFixture::Name);

}  // namespace
