#pragma once

#include <cstddef>
#include <vector>

namespace bench {

// The percentiles of a benchmark's samples (latencies in ms, ...): the sample at rank q * (n - 1) of
// the sorted samples, 0 when there are none.
class Percentiles {
 public:
  // Keeps values, sorted.
  explicit Percentiles(std::vector<double> values);
  // The sample at fraction q (0.5: the median, 0.99: p99).
  double at(double q) const;
  // How many samples there are.
  size_t count() const { return values_.size(); }

 private:
  std::vector<double> values_;
};

}  // namespace bench
