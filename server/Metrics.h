#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace server {

// The server's counters, rendered for GET /metrics in the Prometheus text format: messages and
// bytes in and out, errors by kind, connections closed by close code, relayed stream values and the
// relay latency (from a stream value's arrival to the write of its copy to another player).
class Metrics {
 public:
  // The gauges read from the room logic when the page is rendered.
  struct Gauges {
    size_t connections = 0;
    size_t rooms = 0;
    size_t players = 0;
    size_t waitingForResume = 0;
  };

  // Counts one message read of bytes.
  void messageIn(size_t bytes) { ++messagesIn_, bytesIn_ += bytes; }
  // Counts one message written of bytes.
  void messageOut(size_t bytes) { ++messagesOut_, bytesOut_ += bytes; }
  // Counts an error answered or a fault seen, by its code.
  void error(const std::string& code) { ++errors_[code]; }
  // Counts a connection closed by the server with close code.
  void closed(int code) { ++closes_[code]; }
  // Counts a stream tick relayed to the room.
  void relayed() { ++relayed_; }
  // Counts a stream tick that was not relayed (unchanged, or not from the master client).
  void relaySkipped() { ++relaySkipped_; }
  // Adds one relay latency of seconds.
  void relayLatency(double seconds);
  // The count of errors of code so far.
  uint64_t errors(const std::string& code) const;
  // The page for GET /metrics.
  std::string render(const Gauges& gauges) const;

 private:
  static constexpr std::array<double, 10> kBuckets = {0.0001, 0.00025, 0.0005, 0.001, 0.0025,
                                                      0.005,  0.01,    0.025,  0.1,   1.0};
  uint64_t messagesIn_ = 0, messagesOut_ = 0, bytesIn_ = 0, bytesOut_ = 0;
  uint64_t relayed_ = 0, relaySkipped_ = 0;
  std::map<std::string, uint64_t> errors_;
  std::map<int, uint64_t> closes_;
  std::array<uint64_t, kBuckets.size()> latencyBuckets_{};
  uint64_t latencyCount_ = 0;
  double latencySum_ = 0;
};

}  // namespace server
