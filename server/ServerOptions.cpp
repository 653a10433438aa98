/*
 * Turns the command line into a ServerConfig and a log level. The constructor registers the
 * options, each tied to a member, and CLI11 writes the parsed values straight into them. Apart
 * from the seed, the defaults are the members' own initial values. The log level goes through text
 * and is converted once parsing is over, so config() and level() are to be read only after that.
 */
#include "server/ServerOptions.h"

#include <random>

namespace server {

// app keeps references to the members of config_ and a callback that holds this, so the object has
// to stay in place and alive until parsing is done; l is a shorter name for the member, not a
// copy.
ServerOptions::ServerOptions(CLI::App& app) {
  ServerLimits& l = config_.limits;
  app.add_option("--bind", config_.address, "Address to listen on (0.0.0.0 or :: for every interface)")
      ->capture_default_str();
  app.add_option("--port", config_.port, "TCP port for WebSocket and HTTP (0: any free port)")
      ->capture_default_str();
  app.add_option("--site", config_.site, "Folder of the browser game to serve at / (default: none)");
  app.add_option("--log-level", levelText_, "Lowest level logged: debug, info, warn or error")
      ->capture_default_str()
      ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
  app.add_option("--redis", config_.redis,
                 "Share rooms with the other nodes of this Redis (redis://HOST:PORT), or of the master "
                 "that Redis Sentinel names (sentinel://HOST:PORT/NAME, several sentinels separated by "
                 "commas); without it the server keeps its rooms to itself");
  // Server::Impl multiplies this by 1000 and drops any fraction left, so 2.5 becomes a key life of
  // 2500.
  app.add_option("--redis-key-life", config_.redisKeyLife,
                 "Seconds a shared key outlives its last renewal, so that nothing stays in Redis once "
                 "every node is gone (at least 2)")
      ->capture_default_str()
      ->check(CLI::Range(2.0, 86400.0));
  // The parser does not insist on a name; SharedState's constructor throws when --redis is given
  // without one.
  app.add_option("--node", config_.node,
                 "This node's name among those sharing one Redis (needed with --redis)");
  // The fresh seed goes in before parsing, so a --seed on the command line replaces it. The
  // default is not captured, so the help shows no number that would differ from run to run.
  config_.seed = std::random_device{}();
  app.add_option("--seed", config_.seed,
                 "Seed of random joins and room codes (default: fresh at each start)");

  // The generic value parameter lets one helper bind size_t, int and double fields by reference.
  // The default is read from the field at this moment, and the returned option lets a caller chain
  // a further check.
  auto limits = [&](const char* name, auto& value, const char* help) {
    return app.add_option(name, value, help)->capture_default_str()->group("Limits");
  };
  limits("--max-message-bytes", l.maxMessageBytes, "A bigger message is refused (tooBig)");
  limits("--hard-message-bytes", l.hardMessageBytes, "A bigger frame closes the connection at once (1009)");
  // Raising this can also lift the frame allowance, since ServerLimits::frameRate() gives at least
  // twice the message rate: 50 messages a second allow 100 frames even with --frames-per-second at
  // 60.
  limits("--messages-per-second", l.messagesPerSecond, "Messages a connection may send each second");
  limits("--message-burst", l.messageBurst, "Messages a connection may send at once");
  limits("--max-nickname-bytes", l.maxNicknameBytes, "Longest nickname");
  limits("--max-room-name-bytes", l.maxRoomNameBytes, "Longest room name (and application id or version)");
  limits("--max-properties", l.maxProperties, "Properties in one player's or room's table");
  limits("--max-property-key-bytes", l.maxPropertyKeyBytes, "Longest property key");
  limits("--max-property-value-bytes", l.maxPropertyValueBytes, "Longest property text");
  limits("--max-players-per-room", l.maxPlayersPerRoom, "Highest player limit a room may ask for");
  limits("--max-chat-bytes", l.maxChatBytes, "Longest chat text");
  limits("--chat-per-second", l.chatPerSecond, "Chat texts a connection may send each second");
  limits("--chat-burst", l.chatBurst, "Chat texts a connection may send at once");
  limits("--max-channels", l.maxChannels, "Chat channels one connection may subscribe to");
  limits("--max-channel-bytes", l.maxChannelBytes, "Longest chat channel name");
  limits("--max-stream-values", l.maxStreamValues, "Values in one state-stream tick");
  limits("--max-stream-bytes", l.maxStreamBytes, "Bytes of one state-stream tick");
  limits("--max-queued-messages", l.maxQueuedMessages, "Unread messages before a slow reader is cut off");
  limits("--max-queued-bytes", l.maxQueuedBytes, "Unread bytes before a slow reader is cut off");
  limits("--max-connections", l.maxConnections, "Open connections in total");
  limits("--max-rooms", l.maxRooms, "Rooms in total");
  limits("--strike-burst", l.strikeBurst, "Limit breaches a connection may make before it is closed");
  limits("--strikes-per-second", l.strikesPerSecond, "Rate at which breaches are forgiven");
  // A short timeout also quickens the server's tick, whose interval is a quarter of the smaller of
  // this and --resume-grace, held between 0.01 and 0.5 seconds: 5 gives 1.25, cut to 0.5, while 1
  // gives 0.25.
  limits("--hello-timeout", l.helloTimeout, "Seconds a new connection has to say hello");
  limits("--idle-timeout", l.idleTimeout,
         "Seconds of silence before a connection is dropped (pings at half)");
  limits("--resume-grace", l.resumeGrace, "Seconds a dropped player keeps his place for a resume");
  // SharedState replaces this by keptMessages(), which may be higher. With --max-queued-messages
  // at 256 and the other defaults that is 256 + 204 + 64 = 524, so the 400 set here gives way.
  limits("--replay-limit", l.replayLimit,
         "Messages kept per player for a resume (at least the queued and missed limits together, plus one)");
  limits("--max-kept-stream", l.maxKeptStream,
         "Stream ticks a room keeps of its match for players who rejoin after a restart");
  limits("--max-kept-stream-bytes", l.maxKeptStreamBytes,
         "Bytes of stream values a room keeps of its match (past either bound, no rejoin)");
  limits("--max-missed-while-away", l.maxMissedWhileAway,
         "Messages a dropped player may miss before his grace ends at once");
  limits("--max-connections-per-address", l.maxConnectionsPerAddress,
         "Open connections from one client address (addressFull, close 1013)");
  limits("--hellos-per-second", l.hellosPerSecond,
         "Hellos and resumes one client address may make each second");
  limits("--hello-burst", l.helloBurst, "Hellos and resumes one client address may make at once");
  limits("--max-waiting-per-address", l.maxWaitingPerAddress,
         "Players of one client address waiting for a resume; beyond, the oldest of them leaves");
  limits("--new-player-share", l.newPlayerShare,
         "Share of the player places that players waiting for a resume may never take")
      ->check(CLI::Range(0.0, 1.0));
  limits("--frames-per-second", l.framesPerSecond,
         "WebSocket frames of any kind (pings and empty fragments too) a connection may send each second");
  limits("--frame-burst", l.frameBurst,
         "WebSocket frames a connection may send at once; beyond, it is cut off");
  limits("--http-per-second", l.httpPerSecond, "Plain HTTP requests one client address may make each second");
  limits("--http-burst", l.httpBurst, "Plain HTTP requests one client address may make at once (429 beyond)");
  limits("--max-header-bytes", l.maxHeaderBytes, "Longest HTTP request header (431 beyond)");
  limits("--max-target-bytes", l.maxTargetBytes, "Longest HTTP request target (414 beyond)");
  app.add_option("--client-address-header", l.clientAddressHeader,
                 "Header in which a trusted proxy in front passes the client's address (for example "
                 "X-Forwarded-For; its last entry counts); off by default, when the socket's address counts")
      ->group("Behind a proxy");
  app.add_flag("--count-loopback", l.countLoopback,
               "Count clients on loopback by address like any other (by default a loopback peer is this "
               "machine or a proxy on it, and is not held to the limits per address)")
      ->group("Behind a proxy");
  // Bound to a vector, so repeats add up instead of replacing one another.
  app.add_option("--allowed-origin", l.allowedOrigins,
                 "An Origin a browser's WebSocket may come from, e.g. https://ludo.example.org (repeat for "
                 "several); by default any origin, and a client that sends none, may connect")
      ->group("Behind a proxy");

  // Runs after the parsed values are stored. A parse that throws on a bad value never gets here,
  // and level_ stays at Info.
  app.callback([this] { Logger::parseLevel(levelText_, level_); });
}

}  // namespace server
