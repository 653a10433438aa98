#include "online/ComputerSeats.h"

#include <algorithm>

#include "ai/MachineAI.h"
#include "ludo/DiceAndTurn.h"
#include "match/MatchColors.h"
#include "match/TurnCore.h"
#include "online/Rejoin.h"
#include "online/RoomSize.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"
#include "snakes/DiceAndTurnSnake.h"

namespace {

// What the running world keeps of the computer seats during a match.
struct SeatsInMatch {
  std::vector<std::string> colours;  // the computer seats as the match started
  bool hosting = false;              // this device's computer player plays them
};

SeatsInMatch& Kept() {
  return eng::World::current()->context<SeatsInMatch>();
}

bool Holds(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The room's players and computer seats together.
int Seated(const eng::RoomState& room) {
  return static_cast<int>(room.players.size() + ComputerSeats::Of(room).size());
}

}  // namespace

std::vector<std::string> ComputerSeats::Of(const eng::RoomState& room) {
  std::vector<std::string> colours;
  const std::string text = eng::PropertyText(room.properties, kKey);
  for (size_t at = 0; at < text.size();) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    std::string colour = text.substr(at, comma - at);
    if (MatchColors::IsColor(colour) && !Holds(colours, colour)) colours.push_back(colour);
    at = comma + 1;
  }
  return colours;
}

std::string ComputerSeats::Text(const std::vector<std::string>& colours) {
  std::string text;
  for (const std::string& c : colours) text += (text.empty() ? "" : ",") + c;
  return text;
}

std::string ComputerSeats::FreeColour(const eng::RoomState& room) {
  const std::vector<std::string> computers = Of(room);
  for (const std::string& colour : MatchColors::All()) {
    bool held = Holds(computers, colour) ||
                std::any_of(room.players.begin(), room.players.end(), [&colour](const eng::RoomPlayer& p) {
                  return eng::PropertyText(p.properties, "col") == colour;
                });
    if (!held) return colour;
  }
  return {};
}

int ComputerSeats::Host(const eng::RoomState& room) {
  int host = 0;
  for (const eng::RoomPlayer& p : room.players)
    if (host == 0 || p.actor < host) host = p.actor;
  return host;
}

void ComputerSeats::Add(eng::RoomService& rooms) {
  const eng::RoomState* room = rooms.room();
  if (!room || Seated(*room) >= RoomSize::Of(*room)) return;
  const std::string colour = FreeColour(*room);
  if (colour.empty()) return;
  std::vector<std::string> colours = Of(*room);
  colours.push_back(colour);
  rooms.setRoomProperties({{kKey, Text(colours)}});
}

void ComputerSeats::RemoveLast(eng::RoomService& rooms) {
  const eng::RoomState* room = rooms.room();
  if (!room) return;
  std::vector<std::string> colours = Of(*room);
  if (colours.empty()) return;
  colours.pop_back();
  rooms.setRoomProperties({{kKey, Text(colours)}});
}

bool ComputerSeats::MakeRoom(eng::RoomService& rooms) {
  const eng::RoomState* room = rooms.room();
  if (!room) return false;
  std::vector<std::string> colours = Of(*room);
  const size_t before = colours.size();
  while (!colours.empty() && static_cast<int>(room->players.size() + colours.size()) > RoomSize::Of(*room))
    colours.pop_back();
  if (colours.size() == before) return false;
  rooms.setRoomProperties({{kKey, Text(colours)}});
  return true;
}

std::vector<std::string>& ComputerSeats::InMatch() {
  return Kept().colours;
}

void ComputerSeats::MatchStarts(const eng::RoomState& room) {
  SeatsInMatch& kept = Kept();
  kept.colours = Of(room);
  kept.hosting = false;
}

bool ComputerSeats::PlayedHere(const std::string& colour) {
  const SeatsInMatch& kept = Kept();
  return kept.hosting && Holds(kept.colours, colour);
}

bool ComputerSeats::PlayedBy(const eng::RoomState& room, int actor, const std::string& colour) {
  return Holds(Kept().colours, colour) && Host(room) == actor;
}

bool ComputerSeats::TakeOver(eng::World& w) {
  SeatsInMatch& kept = w.context<SeatsInMatch>();
  if (kept.colours.empty() || kept.hosting) return false;
  // A host whose game restarted takes the seats back only once his board is rebuilt: their past
  // turns are among the records it replays.
  if (Rejoin::Rebuilding()) return false;
  eng::OnlineServices* services = w.services();
  const eng::RoomState* room = services ? services->rooms().room() : nullptr;
  if (!room || Host(*room) != services->rooms().localActor()) return false;
  TurnCore* turn = TurnCore::OnBoard();
  // On the board the seats change hands only once every record of the old host has been played
  // here and the board waits for the colour on turn, so that no roll or choice is made twice.
  if (turn && !turn->WaitsForPlayer()) return false;
  kept.hosting = true;
  for (const std::string& colour : kept.colours)
    if (!Holds(MachineAI::UnderMachine(), colour)) MachineAI::UnderMachine().push_back(colour);
  DiceAndTurn::MachineInvolved() = true;
  DiceAndTurnSnake::MachineInvolved() = true;
  w.log().write("This device plays the computer seats " + Text(kept.colours));
  if (!turn || !Holds(kept.colours, turn->IsTurnOf)) return true;
  // A computer's turn under way goes on here: its roll, or the choice its roll asks for.
  if (turn->allowDice)
    MachineAI::MachineTurn() = true;
  else if (DiceAndTurn* ludo = DiceAndTurn::turn().get(); ludo && ludo == turn && ludo->AllowedSelection)
    MachineAI::ChooseFor(turn->IsTurnOf);
  return true;
}
