#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ServiceTypes.h"

namespace server {

// One player as the server knows him: his nickname and properties, his room and actor number, his
// lobby flag and chat channels, the connection he is on (none while he may still resume) and the
// messages lately sent to him, kept so that a resume can send exactly those the client missed.
//
// Every message kept has a place: room events (ctx = the room's number, seq = the room's sequence
// number) and messages outside any room (ctx 0, seq = this player's own count, "mseq" on the wire).
class PlayerSession {
 public:
  // A message sent to this player.
  struct Sent {
    uint64_t ctx;
    uint64_t seq;
    std::shared_ptr<const std::string> text;
    bool relay;
  };

  // A player known by token, of scope (the application and version he said hello with).
  PlayerSession(uint64_t id, std::string token, std::string scope)
      : id_(id), token_(std::move(token)), scope_(std::move(scope)) {}

  // The player's number for the life of the server.
  uint64_t id() const { return id_; }
  // The secret that lets a new connection take this player over.
  const std::string& token() const { return token_; }
  // Gives the player a new secret (each resume does, so that an old one replayed later is refused).
  void rotateToken(std::string token) { token_ = std::move(token); }
  // The application and version.
  const std::string& scope() const { return scope_; }

  // Keeps a message sent at (ctx, seq), at most limit of them.
  void record(uint64_t ctx, uint64_t seq, std::shared_ptr<const std::string> text, bool relay, size_t limit);
  // The messages after the last one the client says it had (its room number and sequence number,
  // and its count outside rooms); none when that message is no longer kept.
  std::optional<std::vector<const Sent*>> after(uint64_t ctx, uint64_t seq, uint64_t mseq) const;
  // The next sequence number outside rooms.
  uint64_t nextMasterSeq() { return ++masterSeq_; }
  // The last sequence number outside rooms.
  uint64_t masterSeq() const { return masterSeq_; }
  // Carries on the count outside rooms from seq (a player taken over from another node).
  void continueMasterSeq(uint64_t seq) { masterSeq_ = seq; }
  // Marks the messages kept as not reaching back to the first (a client with no place cannot resume).
  void markTrimmed() { trimmed_ = true; }

  std::string nickname;
  eng::Properties properties;
  uint64_t room = 0;  // 0: in no room
  int actor = 0;
  uint64_t joinSeq = 0;   // the room event that brought him in
  uint64_t roomSeq = 0;   // the last event of his room sent to him
  uint64_t ownCount = 0;  // messages sent to him alone (outside rooms, and his joined)
  bool recorded = false;  // his record is kept where the other nodes find it
  bool seating = false;   // a request for a place is on its way
  bool inLobby = false;
  std::set<std::string> channels;
  uint64_t connection = 0;  // 0: waiting for a resume
  double detachedAt = 0;
  size_t missedWhileDetached = 0;
  std::string address;  // the client address of his last connection (empty: not counted by address)

 private:
  uint64_t id_;
  std::string token_;
  std::string scope_;
  uint64_t masterSeq_ = 0;
  std::deque<Sent> log_;
  bool trimmed_ = false;
};

}  // namespace server
