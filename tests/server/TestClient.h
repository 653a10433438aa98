#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A small WebSocket client for tests of the real ludo-server on loopback. It runs its own I/O only
// while the test waits on it, so a test that stops calling it is a client that stops reading.
class TestClient {
 public:
  using Json = nlohmann::json;

  // Connects to 127.0.0.1:port from source (a loopback address; empty: the system's choice) and
  // upgrades; receiveBuffer > 0 shrinks the socket's receive buffer (a slow reader's). Throws when it
  // cannot connect.
  explicit TestClient(unsigned short port, int receiveBuffer = 0, const std::string& source = "");
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // Sends msg as one text frame; false when the connection is gone.
  bool send(const Json& msg);
  // Sends text as one text frame; false when the connection is gone.
  bool sendText(const std::string& text);
  // Says hello (protocol version, app "ludo", appVersion) and returns the welcome (null if none).
  Json hello(const std::string& appVersion = "1.0", int version = 1);

  // The next message within timeout seconds; none on timeout or when the connection has ended.
  std::optional<Json> next(double timeout = 2);
  // The next message of type within timeout, skipping others; null when none came.
  Json waitFor(const std::string& type, double timeout = 2);
  // Every message that arrives until quiet seconds pass with none.
  std::vector<Json> drain(double quiet = 0.2);
  // Waits up to timeout for the connection to end; true when it has.
  bool waitEnded(double timeout = 3);
  // True when the connection has ended (closed by either side or broken).
  bool ended() const;
  // The close code the server sent (0 when the connection ended without a close frame).
  int closeCode() const;

  // Closes the TCP connection without a close frame, as a phone that loses its network does.
  void vanish();
  // Answers the close frame and closes cleanly with code.
  void close(int code = 1000);

  // A plain HTTP GET on 127.0.0.1:port: the status and body.
  static std::pair<int, std::string> httpGet(unsigned short port, const std::string& target);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
