#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "LoadThread.h"

namespace bench {

// The room load generator of the capacity benchmarks: two-player rooms shared out over a few load
// threads, each room made by its master and joined by the other player, the masters then writing
// stream ticks at a fixed rate while the relay latency to the other players is measured.
class LoadGenerator {
 public:
  // rooms rooms on the servers at ports (see LoadThread for which player goes where), ticks at hz.
  LoadGenerator(const std::vector<unsigned short>& ports, int rooms, double hz, int threads = 3);
  // Stops the threads.
  ~LoadGenerator();
  // Connects every room and waits up to limit for all of them to be ready; true when they are. The
  // threads are stopped when they are not.
  bool setUp(std::chrono::seconds limit);
  // How many rooms have both players in them.
  int ready() const { return ready_; }
  // Wall seconds setUp took.
  double setupSeconds() const { return setupSeconds_; }
  // Starts every room's ticks, lets them settle for a second, then keeps the relay latencies for
  // seconds; atStart and atEnd run as the keeping starts and ends (to read the servers' CPU).
  void measureFor(double seconds, const std::function<void()>& atStart, const std::function<void()>& atEnd);
  // Stops the threads.
  void stop();
  // Every relay latency kept, in ms.
  std::vector<double> latencies() const;
  // Ticks not written because the master's previous write had not gone out.
  int64_t skipped() const;

 private:
  int rooms_;
  std::atomic<int> ready_{0};
  double setupSeconds_ = 0;
  std::vector<std::unique_ptr<LoadThread>> threads_;
};

}  // namespace bench
