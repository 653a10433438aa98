#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace server {

// Every limit and timing of ludo-server, each a setting with its default. A client that passes a
// limit gets an error naming it; one that keeps doing so runs out of strikes and is closed.
struct ServerLimits {
  size_t maxMessageBytes = 4096;    // a bigger message is answered "tooBig" and dropped
  size_t hardMessageBytes = 65536;  // a bigger frame closes the connection at once (1009)
  double messagesPerSecond = 30;    // token bucket of each connection: refill rate
  double messageBurst = 60;         // ... and size
  size_t maxNicknameBytes = 32;
  size_t maxRoomNameBytes = 32;
  size_t maxProperties = 16;  // keys in one player's or one room's table
  size_t maxPropertyKeyBytes = 32;
  size_t maxPropertyValueBytes = 128;  // a text value's length
  int maxPlayersPerRoom = 16;          // the highest player limit a room may ask for
  size_t maxChatBytes = 200;
  double chatPerSecond = 2;  // chat token bucket: refill rate
  double chatBurst = 5;      // ... and size
  size_t maxChannels = 8;    // channels one connection may subscribe to
  size_t maxChannelBytes = 32;
  size_t maxStreamValues = 16;      // values in one tick of the state stream
  size_t maxStreamBytes = 512;      // their encoded size
  size_t maxQueuedMessages = 128;   // outgoing messages waiting for a slow reader before it is closed
  size_t maxQueuedBytes = 1 << 20;  // ... or their bytes
  size_t maxConnections = 20000;    // open connections in total
  size_t maxRooms = 10000;          // rooms in total
  double strikeBurst = 10;          // limit breaches a connection may make at once ...
  double strikesPerSecond = 0.5;    // ... and the rate at which they are forgiven
  double helloTimeout = 5;          // seconds for a new connection to say hello
  double idleTimeout = 10;          // seconds of silence before a connection is dropped (pings at half)
  double resumeGrace = 20;          // seconds a dropped player keeps his place for a resume
  size_t replayLimit = 400;         // messages kept per player for a resume (never fewer than a slow
                                    // reader's queue, what its socket holds and the missed allowance)
  size_t maxKeptStream = 8192;      // stream ticks a room keeps for players who rejoin its match ...
  size_t maxKeptStreamBytes = 1 << 19;  // ... and their values' bytes (past either, no rejoin)
  size_t maxMissedWhileAway = 64;   // messages a dropped player may miss before his grace ends at once

  // Per client address (the peer's, or the one the trusted proxy header names).
  size_t maxConnectionsPerAddress = 64;  // open connections (and, without a proxy header, sockets)
  double hellosPerSecond = 5;            // hellos and resumes an address may make each second ...
  double helloBurst = 20;                // ... and at once
  size_t maxWaitingPerAddress = 16;      // its players waiting for a resume; beyond, its oldest leaves
  double newPlayerShare = 0.25;          // share of the player places waiting players may never take
  double framesPerSecond = 60;           // WebSocket frames of any kind a connection may send each second ...
  double frameBurst = 120;               // ... and at once; past them it is cut off
  double httpPerSecond = 20;             // plain HTTP requests an address may make each second ...
  double httpBurst = 60;                 // ... and at once (429 beyond)
  size_t maxHeaderBytes = 8192;          // an HTTP request's header (431 beyond)
  size_t maxTargetBytes = 2048;          // an HTTP request's target (414 beyond)
  std::string clientAddressHeader;       // header a trusted proxy puts the client's address in (off: empty)
  bool countLoopback = false;            // count loopback clients by address too (else: this machine, or a
                                         // proxy on it, whose clients are told apart only by the header)
  std::vector<std::string> allowedOrigins;  // origins a browser's WebSocket may come from (empty: any)

  // The frames a connection may send each second, and at once: never fewer than twice its messages,
  // so that raising the message rate never cuts off a client for its frames.
  double frameRate() const {
    return framesPerSecond > 2 * messagesPerSecond ? framesPerSecond : 2 * messagesPerSecond;
  }
  double frameBudget() const { return frameBurst > 2 * messageBurst ? frameBurst : 2 * messageBurst; }

  // Bytes a WebSocket's socket may hold unsent (the system doubles it), and the most messages that
  // is: what a slow reader cut off may have missed beyond its queue.
  static constexpr int kSocketSendBuffer = 4096;
  static constexpr size_t kSocketMessages = 2 * kSocketSendBuffer / 40;

  // The messages kept per player: never fewer than a cut slow reader may have missed and the
  // allowance while away together, so that he can always resume.
  size_t keptMessages() const {
    size_t least = maxQueuedMessages + kSocketMessages + maxMissedWhileAway;
    return replayLimit > least ? replayLimit : least;
  }
};

}  // namespace server
