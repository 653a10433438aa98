#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "net/ClientSettings.h"
#include "net/Codec.h"
#include "net/Link.h"
#include "net/LinkListener.h"
#include "net/SendBudget.h"
#include "net/ServerAddress.h"
#include "net/SessionListener.h"
#include "net/Transport.h"

namespace net {

// The player's session on ludo-server, over as many connections as it takes. It says hello (or
// resume), keeps the places of what it has received (the room's number and sequence number, and
// the count of messages outside rooms), watches a quiet connection with pings (or, where the
// transport shows none, with the protocol's beat messages), and when a connection
// breaks it opens a new one and resumes within the server's grace, so that the client above sees
// every message once and in order and never notices a short drop. Only when the grace has passed,
// or the server refuses, is the session lost.
//
// Given the addresses of several nodes of one service, it starts at the first, goes on to the next
// whenever a connection cannot be made or breaks, and so resumes on another node when its own dies.
// When nobody listens at any of them (each refused its last connection) for as long as a silent
// connection takes to count as broken, the server is gone: the session is lost then, rather than
// at the end of a grace that no server is left to keep.
//
// What the client sends keeps within the server's message rate: a message the budget has no room
// for waits its turn, in order, and goes as soon as the budget allows, so the server never drops
// one for the rate. A message sent for a slot (the state stream's latest values, say) replaces
// the one of that slot still waiting, so that only the newest waits.
//
// Nothing here runs by itself: advance does the input and output and lets time pass.
class Session {
 public:
  using Json = Codec::Json;

  // Where the session stands.
  enum class State {
    Offline,     // no session (never made, given up or closed)
    Connecting,  // opening a connection to say hello
    Up,          // welcomed; messages flow
    Resuming,    // the connection broke; a new one is being opened to resume
  };

  // A session opened through transport with settings, reporting to listener.
  Session(Transport& transport, const ClientSettings& settings, SessionListener& listener);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Starts making a new session for the application in service (nothing unless offline). An
  // attempt comes at least retryInterval after the last one failed.
  void connect(const eng::ServiceSettings& service);
  // Comes back as the player of token after the game restarted (nothing unless offline): a resume
  // that asks for the room afresh, answered by "rejoined" (or refused, which loses the session).
  void rejoin(const eng::ServiceSettings& service, const std::string& token);
  // The secret of the next resume (empty: none yet).
  const std::string& token() const { return token_; }
  // How often the token has been set or cleared in this session's life: it changed since a look
  // when this count did.
  uint64_t tokenTurns() const { return tokenTurns_; }
  // Says goodbye (the player leaves the server at once) and goes offline without a report.
  void disconnect();
  // Sends message now, or keeps it to send itself as soon as the message budget or the resume
  // under way allows; its number (0: dropped, there is no session). A message for a non-empty slot
  // replaces the one of that slot still waiting, in its place, and takes its number.
  uint64_t send(const Json& message, const std::string& slot = {});
  // The same for a message already written as text (Codec::text of it).
  uint64_t sendText(std::string text, const std::string& slot = {});
  // True while the message of number has still to be written (it goes out by itself).
  bool waiting(uint64_t number) const;
  // While the listener hears of a resume, what it sends goes before the messages that waited
  // during the drop (they are newer); after this call, behind them.
  void sendAfterWaiting() { resending_ = false; }
  // Lets dt seconds pass: does the ready input and output, pings a silent server, treats a
  // connection silent too long as broken, retries, and gives up once the grace is over. A step
  // longer than the ping interval counts as no more silence than that interval.
  void advance(double dt);
  // Does the ready input and output without letting time pass.
  void poll();
  // Cuts the connection as a network fault would (no goodbye, no close frame): a resume follows.
  void cut();

  // Where the session stands.
  State state() const { return state_; }
  // True while up or resuming: the client above counts as connected.
  bool connected() const { return state_ == State::Up || state_ == State::Resuming; }
  // Seconds the session has been advanced in all.
  double now() const { return now_; }
  // Why the last attempt to reach the server failed, while connecting or resuming (empty once a
  // connection is up): what a connecting panel may show.
  const std::string& trouble() const { return trouble_; }
  // How many times a broken connection has been resumed.
  int resumes() const { return resumes_; }
  // How many messages wait to be sent.
  size_t queued() const { return outbox_.size(); }
  // The budget of chat texts the server takes from this connection.
  SendBudget& chatBudget() { return chat_; }

 private:
  // Hears one connection and passes what it hears on, if that connection is still the session's.
  struct Port : LinkListener {
    Port(Session& session) : session(session) {}
    void onOpen() override { session.opened(*this); }
    void onText(std::string text) override { session.received(*this, text); }
    void onHeartbeat() override { session.heard(*this); }
    void onClosed(int code, const std::string& why) override { session.closed(*this, code, why); }
    void onRefused(const std::string& why) override { session.refused(*this, why); }
    Session& session;
  };

  // A message waiting to go out, and its slot (empty: none).
  struct Outgoing {
    std::string text;
    std::string slot;
    uint64_t number = 0;
  };

  void attempt();
  // Sends what waits, as far as the message budget allows.
  void flush();
  // Budgets for the server's limits, full, as settings say them.
  void makeBudgets();
  void opened(Port& port);
  void received(Port& port, const std::string& text);
  // A relayed stream tick, read without a JSON tree: heard as received hears a "stream" event.
  void receivedTick(Codec::RelayedTick tick);
  // A master client event, read without a JSON tree: heard as received hears a "master" event.
  void receivedMaster(Codec::MasterEvent event);
  // True when a room event numbered seq was already heard (it is then not passed on again); notes
  // it as heard otherwise.
  bool roomEventSeen(uint64_t seq);
  void heard(Port& port);
  void closed(Port& port, int code, const std::string& why);
  // Nobody listens at the address of port's connection.
  void refused(Port& port, const std::string& why);
  // An attempt ended before its connection opened: the next goes to the next address, at once while
  // some address is still untried in this round, else after the retry interval.
  void attemptFailed(bool refused, const std::string& why);
  // True when every address refused its last connection.
  bool allRefused() const;
  // The connection is gone: resume if that may work, else give up.
  void broke(int code, const std::string& why);
  void startResume(const std::string& why);
  void finishResume();
  void giveUp(const std::string& cause);
  // Drops the current connection without a word.
  void dropLink();
  // True when a message with a place was already received (it is then not passed on again).
  bool seenBefore(const Json& message);
  void countReplayed();

  Transport& transport_;
  ClientSettings settings_;
  SessionListener& listener_;
  std::vector<ServerAddress> addresses_;
  std::string addressError_;
  size_t current_ = 0;         // the address of the connection being made or in use
  size_t failedInRound_ = 0;   // attempts failed in a row since one last opened
  std::vector<bool> refused_;  // per address: its last connection was refused
  std::string lastRefusal_;
  std::string trouble_;

  State state_ = State::Offline;
  double now_ = 0;
  std::unique_ptr<Port> port_;
  std::unique_ptr<Link> link_;
  bool linkOpen_ = false;
  double attemptStarted_ = 0;
  double nextAttempt_ = 0;
  double lastFailure_ = -1e9;
  double lastHeard_ = 0;
  double lastPing_ = 0;

  // The goodbye's connection, kept until its close goes out.
  std::unique_ptr<Port> partingPort_;
  std::unique_ptr<Link> parting_;
  double partingSince_ = 0;

  std::string token_;
  uint64_t tokenTurns_ = 0;
  double grace_ = 0;
  uint64_t rid_ = 0;   // the room of the last room event received
  uint64_t seq_ = 0;   // ... and its sequence number
  uint64_t mseq_ = 0;  // the last message outside rooms received
  double droppedAt_ = 0;
  bool resumeAnswered_ = false;
  uint64_t replaying_ = 0;       // messages still to come of a resume's missed ones
  std::string fatal_;            // the server's reason when it has said it will close for good
  std::deque<Outgoing> outbox_;  // messages not yet written, oldest first
  uint64_t numbered_ = 0;        // the number of the last message sent
  bool resending_ = false;       // after a resume, what the client sends again goes first ...
  size_t resentAt_ = 0;          // ... at this place of the outbox
  SendBudget messages_;
  SendBudget chat_;
  int resumes_ = 0;
  bool afresh_ = false;  // rejoining after a restart: resumes ask for the room afresh until it comes
};

}  // namespace net
