/*
 * Carries a match's chat in both directions. Start creates the client, and the methods that use it
 * test it for null, so a local match passes through them quietly. Once connected, the chat joins
 * its channel. SendMessages packs the text with the name of the local player's panel, and
 * OnGetMessages unpacks that pair, checks it against the sender and fills the panel's bubble. Both
 * directions cut the text to the same length.
 */
#include "chat/ChatManager.h"

#include <algorithm>

#include "match/MatchContext.h"
#include "match/SceneManagementGame.h"
#include "online/MultiPlayer.h"
#include "platform/OnlineServices.h"
#include "platform/World.h"

namespace {
constexpr double kBubbleSeconds = 3;
constexpr char kSeparator = '~';
const std::string kPanelSuffix = "Panel";

// The byte length of the first count characters (UTF-8 code points) of text.
size_t prefixBytes(const std::string& text, size_t count) {
  // UTF-8 continuation bytes look like 10xxxxxx, so any other byte starts a character. The loop
  // stops on the first byte past the wanted characters, so a cut never splits one: for "aéb" (4
  // bytes) and a count of 2 it returns 3. A text with no more than count characters gives its full
  // size.
  size_t i = 0;
  for (size_t chars = 0; i < text.size(); ++i) {
    bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts && chars++ == count) break;
  }
  return i;
}

// The number of characters (UTF-8 code points) in text.
size_t characters(const std::string& text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Cuts text to the chat's longest text, noting the cut (and where it happened) in the log.
void keepShort(std::string& text, const char* where, eng::DebugLog& log) {
  size_t length = characters(text);
  if (length <= ChatManager::kMaxText) return;
  text.resize(prefixBytes(text, ChatManager::kMaxText));
  log.write(std::string("Chat: ") + where + " cut from " + std::to_string(length) + " to " +
            std::to_string(ChatManager::kMaxText) + " characters");
}
}  // namespace

// The client has a single owner and cannot be copied, so a copy begins without a connection and
// gets its own from its own Start.
ChatManager::ChatManager(const ChatManager& other)
    : eng::ComponentOf<ChatManager>(other),
      eng::ChatListener(other),
      channel(other.channel),
      Uid(other.Uid) {}

void ChatManager::Start() {
  eng::OnlineServices* services = world().services();
  // A local match has nobody to talk to; without services the chat stays silent.
  if (!MultiPlayer::IsMultiplayer() || !services) {
    world().log().write("Chat: not connecting (no online match)");
    return;
  }
  Uid = services->rooms().nickname();
  client = services->newChatClient(*this);
  const eng::ServiceSettings& settings = services->settings();
  client->connect(settings.chatAppId, settings.appVersion, Uid);
  channel = kChannel;
}

void ChatManager::Update() {
  if (client) client->service();
  // Runs without a client too, since the count depends only on the field.
  ShowCharactersLeft();
}

void ChatManager::ShowCharactersLeft() {
  eng::Object* field = Field.get();
  eng::Object* left = CharactersLeft.get();
  if (!field || !field->input || !left || !left->text || !left->activeInHierarchy()) return;
  // Taking the smaller value first keeps the difference from falling below zero: with a limit of
  // 200 and 205 characters typed it is 200 - 200 = 0.
  const size_t remaining =
      field->input->maxLength - std::min(field->input->maxLength, field->input->length());
  std::string text = std::to_string(remaining) + (remaining == 1 ? " character left" : " characters left");
  // Runs on every update, so the label is written only when its wording changes.
  if (left->text->text != text) left->text->text = std::move(text);
}

void ChatManager::OnDestroy() {
  if (!client) return;
  // The client was given this component as its listener, so it is hung up and released before the
  // component goes.
  client->disconnect();
  client.reset();
}

void ChatManager::Subscribe() {
  if (client) client->subscribe({channel});
}

void ChatManager::OnConnected() {
  Subscribe();
  if (client) client->setOnlineStatus(eng::ChatService::kOnline);
}

void ChatManager::OnSubscribed(const std::vector<std::string>& channels) {
  for (const std::string& c : channels) world().log().write("Chat: joined " + c);
}

void ChatManager::SendMessages(eng::Object& msg) {
  // An input field takes precedence over a plain label, and an object with neither gives an empty
  // text. This is a copy, so clearing the field below does not touch what is sent.
  std::string text = msg.input ? msg.input->text : msg.text ? msg.text->text : std::string();
  keepShort(text, "message sent", world().log());
  eng::OnlineServices* services = world().services();
  std::string colour =
      services ? eng::PropertyText(services->rooms().localProperties(), "col") : std::string();
  // With "col" set to "Red", the text "hi" goes out as "hi~RedPanel". Without a client nothing is
  // published or logged, yet the field is still emptied and the box closed.
  if (client && !client->publish(channel, text + kSeparator + colour + kPanelSuffix))
    world().log().write("Chat: the message could not be sent");
  // The field starts empty the next time the box opens, rather than holding what was just sent.
  if (msg.input) msg.input->text.clear();
  SceneManagementGame* scene = SceneManagementGame::SceneManagement().get();
  if (scene && scene->ChatBox) scene->ClosePanel(*scene->ChatBox);
}

void ChatManager::DeactivateMsgBox(eng::Object& obj) {
  // The delayed call holds a reference object instead of a raw pointer and tests it when it runs,
  // because the bubble may be gone by then.
  eng::ObjRef bubble = obj;
  invoke(kBubbleSeconds, [bubble] {
    if (eng::Object* o = bubble.get()) o->setActive(false);
  });
}

const eng::RoomPlayer* ChatManager::RoomPlayerNumbered(const std::string& id) const {
  eng::OnlineServices* services = world().services();
  const eng::RoomState* room = services ? services->rooms().room() : nullptr;
  // Only digits pass, and at most nine of them: 999999999 still fits a 32-bit int, so std::stoi
  // cannot throw here.
  if (!room || id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
    return nullptr;
  const int actor = std::stoi(id);
  // The result points into the room's own player list, so use it at once and do not store it.
  for (const eng::RoomPlayer& p : room->players)
    if (p.actor == actor) return &p;
  return nullptr;
}

std::string ChatManager::PanelColourOf(const eng::RoomPlayer& player) {
  // A board loaded without a match start (none recorded) takes the colour the player holds now.
  if (MatchContext::Current().multiPlayer.coloursAtStart.empty())
    return eng::PropertyText(player.properties, "col");
  return MultiPlayer::ColourAtStart(player.actor);
}

void ChatManager::OnGetMessages(const std::string&, const std::vector<std::string>& senders,
                                const std::vector<std::string>& messages) {
  eng::DebugLog& log = world().log();
  // The two lists are read in pairs, so entries beyond the shorter one are ignored.
  size_t n = std::min(senders.size(), messages.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& message = messages[i];
    const eng::RoomPlayer* sender = RoomPlayerNumbered(senders[i]);
    if (!sender) {
      log.write("Chat: message from player \"" + senders[i] + "\", who is not in the room, ignored");
      continue;
    }
    size_t first = message.find(kSeparator);
    if (first == std::string::npos) continue;
    size_t second = message.find(kSeparator, first + 1);
    // The panel name runs to a second separator or to the end: "a~RedPanel" and "a~RedPanel~x"
    // both give "RedPanel". Passing npos as the length takes the rest of the string.
    std::string panelName =
        message.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    eng::Object* panel = world().find(panelName);
    if (!panel) continue;
    // The bubble of a panel is shown only for the player that panel belongs to.
    if (panelName != PanelColourOf(*sender) + kPanelSuffix) {
      log.write("Chat: message from \"" + sender->nickname + "\" (player " + senders[i] + ") for \"" +
                panelName + "\", not the sender's panel, ignored");
      continue;
    }
    // Relies on the scene's layout: the bubble is the panel's third child, and the label is the
    // bubble's first.
    eng::Object* bubble = panel->child(2);
    if (!bubble) continue;
    bubble->setActive(true);
    std::string shown = message.substr(0, first);
    // Cut again on arrival, because the length was otherwise checked only by the sending client.
    keepShort(shown, "message shown", log);
    if (eng::Object* text = bubble->child(0); text && text->text) text->text->text = shown;
    DeactivateMsgBox(*bubble);
  }
}
