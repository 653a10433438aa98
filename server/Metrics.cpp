/*
 * Keeps running totals and turns them into one text page. The counting calls only add to members;
 * render reads those totals and adds the gauges its caller passes in, since connections, rooms and
 * players are counted elsewhere. No total is ever reset, and nothing here locks, so counting and
 * rendering must not overlap on different threads.
 */
#include "server/Metrics.h"

#include <sstream>

namespace server {

// The buckets are cumulative, as a Prometheus histogram needs: a sample counts in each bucket
// whose bound it does not exceed. A sample of 0.003 raises the five buckets from 0.005 to 1.0; one
// of 2.0 raises none and shows only in the count and the sum.
void Metrics::relayLatency(double seconds) {
  for (size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++latencyBuckets_[i];
  ++latencyCount_;
  latencySum_ += seconds;
}

// Uses find because operator[] would add an entry for a code never seen, and a const method cannot
// call it.
uint64_t Metrics::errors(const std::string& code) const {
  auto it = errors_.find(code);
  return it == errors_.end() ? 0 : it->second;
}

std::string Metrics::render(const Gauges& gauges) const {
  std::ostringstream out;
  auto gauge = [&](const char* name, const char* help, size_t value) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " gauge\n"
        << name << ' ' << value << '\n';
  };
  auto counter = [&](const char* name, const char* help, uint64_t value) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << " counter\n"
        << name << ' ' << value << '\n';
  };
  gauge("ludo_connections", "Open client connections.", gauges.connections);
  gauge("ludo_rooms", "Rooms that exist.", gauges.rooms);
  gauge("ludo_players", "Players known to the server, connected or waiting for a resume.", gauges.players);
  gauge("ludo_players_waiting_resume", "Players whose connection dropped, within the resume grace.",
        gauges.waitingForResume);
  counter("ludo_messages_in_total", "Messages read from clients.", messagesIn_);
  counter("ludo_messages_out_total", "Messages written to clients.", messagesOut_);
  counter("ludo_bytes_in_total", "Bytes of messages read from clients.", bytesIn_);
  counter("ludo_bytes_out_total", "Bytes of messages written to clients.", bytesOut_);
  counter("ludo_stream_relayed_total", "State-stream ticks relayed to a room.", relayed_);
  counter("ludo_stream_skipped_total", "State-stream ticks not relayed (unchanged or not from the master).",
          relaySkipped_);
  out << "# HELP ludo_errors_total Errors answered to clients and faults seen, by kind.\n"
         "# TYPE ludo_errors_total counter\n";
  for (const auto& [code, count] : errors_)
    out << "ludo_errors_total{kind=\"" << code << "\"} " << count << '\n';
  out << "# HELP ludo_closes_total Connections closed by the server, by WebSocket close code.\n"
         "# TYPE ludo_closes_total counter\n";
  for (const auto& [code, count] : closes_)
    out << "ludo_closes_total{code=\"" << code << "\"} " << count << '\n';
  out << "# HELP ludo_relay_latency_seconds From a stream tick's arrival to its copy's write.\n"
         "# TYPE ludo_relay_latency_seconds histogram\n";
  for (size_t i = 0; i < kBuckets.size(); ++i)
    out << "ludo_relay_latency_seconds_bucket{le=\"" << kBuckets[i] << "\"} " << latencyBuckets_[i] << '\n';
  // The +Inf bucket takes in every sample, so it has to equal the _count line: both print
  // latencyCount_.
  out << "ludo_relay_latency_seconds_bucket{le=\"+Inf\"} " << latencyCount_ << '\n'
      << "ludo_relay_latency_seconds_sum " << latencySum_ << '\n'
      << "ludo_relay_latency_seconds_count " << latencyCount_ << '\n';
  return out.str();
}

}  // namespace server
