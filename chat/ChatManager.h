#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ChatListener.h"
#include "platform/ChatService.h"
#include "platform/Component.h"
#include "platform/ObjRef.h"

namespace eng {
class Object;
struct RoomPlayer;
}  // namespace eng

// The chat client of a board scene: connects to the chat service as the network nickname, joins the
// game's one channel, publishes the local player's messages ("text~ColourPanel") and shows each
// message that arrives from a player of the room for 3 s in the bubble of the sender's panel. It
// connects only in an online match, and hangs up when its board goes.
class ChatManager : public eng::ComponentOf<ChatManager>, public eng::ChatListener {
 public:
  ChatManager() = default;
  ChatManager(const ChatManager& other);
  ChatManager& operator=(const ChatManager&) = delete;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Joins the channel "Quorvane".
  void Subscribe();
  // Publishes the text of the field msg with the local player's panel name, empties the field and
  // closes the chat box.
  void SendMessages(eng::Object& msg);
  // Hides the bubble obj after 3 s of game time.
  void DeactivateMsgBox(eng::Object& obj);

  void OnConnected() override;
  // Notes in the debug log that the channel is joined: messages of the room reach this board from now on.
  void OnSubscribed(const std::vector<std::string>& channels) override;
  void OnGetMessages(const std::string& channel, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override;

  // The channel every client of the game uses.
  static constexpr const char* kChannel = "Quorvane";
  // The longest message text sent; longer texts are cut (and the cut noted in the log).
  static constexpr size_t kMaxText = 200;

  eng::ObjRef Field;           // the chat box's text field
  eng::ObjRef CharactersLeft;  // the chat box's count of the characters still free in Field

  std::unique_ptr<eng::ChatService> client;
  std::string channel = kChannel;
  std::string Uid;

 private:
  // The room's player whose number (in decimal) is id, or null.
  const eng::RoomPlayer* RoomPlayerNumbered(const std::string& id) const;
  // The colour whose panel shows player's messages: the one he held when the match started.
  static std::string PanelColourOf(const eng::RoomPlayer& player);
  // Writes how many characters Field still takes, while the chat box is open.
  void ShowCharactersLeft();
};
