#pragma once

namespace net {

// The names the game's clients and ludo-server agree on: the protocol version, the message types,
// the error codes and the WebSocket close codes. docs/protocol.md describes each of them.
struct Protocol {
  // The version this build speaks; a client of another version is refused at its hello.
  static constexpr int kVersion = 1;

  // Client to server.
  static constexpr const char* kHello = "hello";
  static constexpr const char* kResume = "resume";
  static constexpr const char* kNick = "nick";
  static constexpr const char* kProps = "props";
  static constexpr const char* kCreate = "create";
  static constexpr const char* kJoin = "join";
  static constexpr const char* kJoinRandom = "joinRandom";
  static constexpr const char* kLeave = "leave";
  static constexpr const char* kLobby = "lobby";
  static constexpr const char* kRoomOpen = "roomOpen";
  static constexpr const char* kRoomVisible = "roomVisible";
  static constexpr const char* kRoomProps = "roomProps";
  static constexpr const char* kMaster = "master";
  static constexpr const char* kStream = "stream";
  // Asks for the room and the match's whole kept stream on a live connection: answered by rejoined.
  static constexpr const char* kRewind = "rewind";
  static constexpr const char* kChatSub = "chatSub";
  static constexpr const char* kChatPub = "chatPub";
  static constexpr const char* kBye = "bye";
  // Both ways: a client's "are you there?" and the server's immediate answer.
  static constexpr const char* kBeat = "beat";

  // Server to client (room events reuse kRoomProps, kMaster and kStream).
  static constexpr const char* kWelcome = "welcome";
  static constexpr const char* kResumed = "resumed";
  static constexpr const char* kCreated = "created";
  static constexpr const char* kCreateFailed = "createFailed";
  static constexpr const char* kJoined = "joined";
  static constexpr const char* kJoinFailed = "joinFailed";
  static constexpr const char* kRandomFailed = "randomFailed";
  static constexpr const char* kLeft = "left";
  static constexpr const char* kEntered = "entered";
  static constexpr const char* kGone = "gone";
  static constexpr const char* kPlayerProps = "playerProps";
  static constexpr const char* kRoomFlags = "roomFlags";
  static constexpr const char* kChat = "chat";
  static constexpr const char* kChatSubscribed = "chatSubscribed";
  static constexpr const char* kRejoined = "rejoined";
  static constexpr const char* kAway = "away";
  static constexpr const char* kBack = "back";
  static constexpr const char* kError = "error";

  // Error codes (the "code" of an error or of a refused room request).
  static constexpr const char* kMalformed = "malformed";
  static constexpr const char* kUnknown = "unknown";
  static constexpr const char* kVersionMismatch = "version";
  static constexpr const char* kNoHello = "hello";
  static constexpr const char* kResumeRefused = "resume";
  static constexpr const char* kTooBig = "tooBig";
  static constexpr const char* kRate = "rate";
  static constexpr const char* kNameLength = "nameLength";
  static constexpr const char* kBadProps = "props";
  static constexpr const char* kChatLength = "chatLength";
  static constexpr const char* kChatRate = "chatRate";
  static constexpr const char* kStreamSize = "streamSize";
  static constexpr const char* kNotInRoom = "notInRoom";
  static constexpr const char* kInRoom = "inRoom";
  static constexpr const char* kBadMaster = "badMaster";
  // A stream tick from a member who is not the master client (the role went to another member).
  static constexpr const char* kNotMaster = "notMaster";
  // A master request naming a place in the room's events after which the turn moved on.
  static constexpr const char* kStaleMaster = "staleMaster";
  static constexpr const char* kNameTaken = "nameTaken";
  static constexpr const char* kNoSuchRoom = "noSuchRoom";
  static constexpr const char* kRoomFull = "roomFull";
  static constexpr const char* kRoomClosed = "roomClosed";
  static constexpr const char* kNoOpenRoom = "noOpenRoom";
  static constexpr const char* kMaxPlayers = "maxPlayers";
  static constexpr const char* kTooManyRooms = "tooManyRooms";
  static constexpr const char* kServerFull = "serverFull";
  static constexpr const char* kSlowReader = "slowReader";
  static constexpr const char* kShutdown = "shutdown";
  static constexpr const char* kAddressFull = "addressFull";

  // WebSocket close codes the server uses.
  static constexpr int kCloseNormal = 1000;
  static constexpr int kCloseGoingAway = 1001;
  static constexpr int kCloseProtocol = 1002;
  static constexpr int kClosePolicy = 1008;
  static constexpr int kCloseTooBig = 1009;
  static constexpr int kCloseTryLater = 1013;
};

}  // namespace net
