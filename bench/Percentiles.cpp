/*
 * Sorts the samples once, so each lookup is a single index.
 */
#include "Percentiles.h"

#include <algorithm>

namespace bench {

Percentiles::Percentiles(std::vector<double> values) : values_(std::move(values)) {
  std::sort(values_.begin(), values_.end());
}

double Percentiles::at(double q) const {
  if (values_.empty()) return 0;
  // The rank is rounded down: 0.99 of 10 samples gives 8.91, so index 8. q must lie from 0 to 1.
  return values_[static_cast<size_t>(q * static_cast<double>(values_.size() - 1))];
}

}  // namespace bench
