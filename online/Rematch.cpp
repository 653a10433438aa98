#include "online/Rematch.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "ludo/WinnerList.h"
#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "platform/Object.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
constexpr float kButtonsApart = 140;  // how far either side of the middle "Menu" and "Play again" sit

// The whole-number property key of p, or 0.
int NumberOf(const eng::RoomPlayer& p, const std::string& key) {
  auto it = p.properties.find(key);
  const int* n = it == p.properties.end() ? nullptr : std::get_if<int>(&it->second);
  return n ? *n : 0;
}

const eng::RoomPlayer* Find(const eng::RoomState& room, int actor) {
  auto it = std::find_if(room.players.begin(), room.players.end(),
                         [actor](const eng::RoomPlayer& p) { return p.actor == actor; });
  return it == room.players.end() ? nullptr : &*it;
}

// "Bo", "Bo and Cy", "Bo, Cy and Di".
std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

void Show(const eng::ObjRef& ref, bool shown) {
  if (eng::Object* o = ref.get()) o->setActive(shown);
}
}  // namespace

void Rematch::Awake() {
  // A player property outlives its room: a press made in an earlier room must not count here.
  MultiPlayer* multi = Multi();
  eng::OnlineServices* services = world().services();
  if (!MultiPlayer::IsMultiplayer() || !multi || !services || multi->Rematches > 0) return;
  auto again = services->rooms().localProperties().find(kAgain);
  if (again == services->rooms().localProperties().end() || again->second == eng::PropertyValue(0)) return;
  multi->playerData[kAgain] = 0;
  services->rooms().setLocalProperties(multi->playerData);
}

void Rematch::Update() {
  if (!MultiPlayer::IsMultiplayer()) {
    sleep();
    return;
  }
  if (!heldPlayed_) {
    // The other device may have started this match and sent its first records while this one
    // still showed the last result: they are played now that this board is up.
    heldPlayed_ = true;
    if (MultiPlayer* multi = Multi()) multi->PlayHeldRecords();
  }
  WinnerList* results = WinnerList::GetWinner().get();
  if (!results || !results->GameOver || started_ || leaving_) return;
  if (!decided_) Offer();
  const eng::RoomState* room = Room();
  // Leaving (the panel's menu) or a lost connection: the return to the menu or the disconnected
  // panel takes over.
  if (!offered_ || !room || world().transition().busy()) return;
  if (std::string colour = Departed(*room); !colour.empty())
    BackToRooms(colour);
  else
    CountPresses(*room);
}

MultiPlayer* Rematch::Multi() const {
  return MultiPlayer::multiPlayer().get();
}

const eng::RoomState* Rematch::Room() const {
  eng::OnlineServices* services = world().services();
  return services ? services->rooms().room() : nullptr;
}

int Rematch::Wanted() const {
  MultiPlayer* multi = Multi();
  return multi ? multi->Rematches + 1 : 0;
}

void Rematch::Offer() {
  decided_ = true;
  MultiPlayer* multi = Multi();
  // A match that ended because its players left has nobody to play a rematch with.
  offered_ = multi && multi->Departed().empty() && !multi->AllPlayers.empty();
  if (!offered_) return;
  Show(PlayAgainButton, true);
  if (eng::Object* menu = MenuButton.get()) menu->transform.position.x = -kButtonsApart;
  if (eng::Object* again = PlayAgainButton.get()) again->transform.position.x = kButtonsApart;
}

std::string Rematch::Departed(const eng::RoomState& room) const {
  for (const eng::RoomPlayer& p : Multi()->AllPlayers)
    if (!Find(room, p.actor)) {
      std::string colour = MultiPlayer::ColourAtStart(p.actor);
      return colour.empty() ? p.nickname : colour;
    }
  return {};
}

void Rematch::BackToRooms(const std::string& colour) {
  leaving_ = true;
  Show(PlayAgainButton, false);
  const std::string told = colour + " left the room";
  Say(told);
  world().log().write(told + ": back to the rooms screen");
  invoke(kBackSeconds, [this, told] {
    eng::World& w = world();
    if (w.transition().busy()) return;
    SceneManagementGame* scene = SceneManagementGame::SceneManagement().get();
    if (!scene) return;
    MatchContext::Current().multiPlayer.backToRooms = told;
    scene->GoToMenuScene();
  });
}

void Rematch::CountPresses(const eng::RoomState& room) {
  const int wanted = Wanted();
  bool mine = false;
  std::vector<std::string> pressed;
  std::vector<std::string> waiting;
  for (const eng::RoomPlayer& p : Multi()->AllPlayers) {
    const eng::RoomPlayer* now = Find(room, p.actor);
    const bool yes = now && NumberOf(*now, kAgain) == wanted;
    if (now && now->isLocal)
      mine = yes;
    else
      (yes ? pressed : waiting).push_back(now ? now->nickname : p.nickname);
  }
  ShowPressed(mine);
  if (mine && waiting.empty()) {
    StartRematch();
  } else if (mine) {
    Say("Waiting for " + Names(waiting) + " to press Play again");
  } else if (!pressed.empty()) {
    Say(Names(pressed) + (pressed.size() == 1 ? " wants" : " want") + " to play again");
  } else {
    Say("");
  }
}

void Rematch::PlayAgain() {
  MultiPlayer* multi = Multi();
  eng::OnlineServices* services = world().services();
  if (!offered_ || leaving_ || started_ || !multi || !services || !Room()) return;
  multi->playerData[kAgain] = Wanted();
  services->rooms().setLocalProperties(multi->playerData);
  CountPresses(*Room());
}

void Rematch::StartRematch() {
  started_ = true;
  Say("Starting the rematch");
  MultiPlayer* multi = Multi();
  ++multi->Rematches;
  StartNextMatch(*multi);
  if (!world().transition().busy()) world().log().write("The rematch could not start");
}

void Rematch::StartNextMatch(MultiPlayer& multi) {
  // A fresh match: nothing of the last one's roll, capture or choice carries over. The turn order,
  // the blocked colours and the result start afresh with the board itself.
  DiceAndTurn::cutted() = false;
  MachineAI::MachineTurn() = false;
  MachineAI::machineIsGiving() = false;
  MultiPlayer::GhutiValueSent().clear();
  multi.StartMatch();
}

void Rematch::ShowPressed(bool pressed) {
  eng::Object* button = PlayAgainButton.get();
  if (!button) return;
  button->setActive(true);
  if (button->button) button->button->interactable = !pressed;
  const std::string art = pressed ? "button/waiting" : "button/again";
  if (button->image && button->image->sprite.art != art) button->image->sprite = eng::Sprite{art, art};
  if (eng::Object* caption = button->child(0); caption && caption->text)
    caption->text->text = pressed ? "Ready" : "Play again";
}

void Rematch::Say(const std::string& text) {
  eng::Object* status = RematchStatus.get();
  if (!status) return;
  if (status->text) status->text->text = text;
  status->setActive(!text.empty());
}
