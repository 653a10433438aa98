/*
 * Splits the rooms over load threads and merges what they collect. The calls go in order: setUp,
 * measureFor, stop, then the results. The load threads count finished rooms in the shared atomic
 * ready_, which setUp polls against its deadline.
 */
#include "LoadGenerator.h"

#include <thread>

namespace bench {

LoadGenerator::LoadGenerator(const std::vector<unsigned short>& ports, int rooms, double hz, int threads)
    : rooms_(rooms) {
  for (int t = 0; t < threads; ++t) {
    // Multiplying before dividing spreads the remainder and leaves no gap: 10 rooms on 3 threads
    // give 0-2, 3-5 and 6-9.
    int first = rooms * t / threads, last = rooms * (t + 1) / threads;
    threads_.push_back(std::make_unique<LoadThread>(ports, first, last - first, hz, ready_));
  }
}

LoadGenerator::~LoadGenerator() {
  stop();
}

bool LoadGenerator::setUp(std::chrono::seconds limit) {
  auto start = std::chrono::steady_clock::now();
  for (auto& t : threads_) t->start();
  auto deadline = start + limit;
  while (ready_ < rooms_ && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  setupSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (ready_ >= rooms_) return true;
  stop();
  return false;
}

void LoadGenerator::measureFor(double seconds, const std::function<void()>& atStart,
                               const std::function<void()>& atEnd) {
  for (auto& t : threads_) t->startTicks();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  atStart();
  for (auto& t : threads_) t->measure(true);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  for (auto& t : threads_) t->measure(false);
  atEnd();
}

void LoadGenerator::stop() {
  // May run more than once, as after a failed setUp and again in the destructor, since a thread
  // already joined is passed over.
  for (auto& t : threads_) t->stop();
}

std::vector<double> LoadGenerator::latencies() const {
  std::vector<double> all;
  // Read these after stop(): the vectors are filled by the load threads without a lock.
  for (const auto& t : threads_) all.insert(all.end(), t->latencies().begin(), t->latencies().end());
  return all;
}

int64_t LoadGenerator::skipped() const {
  int64_t n = 0;
  for (const auto& t : threads_) n += t->skipped();
  return n;
}

}  // namespace bench
