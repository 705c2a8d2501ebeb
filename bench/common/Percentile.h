// Quantiles of per-tick timings for benchmark counters.
#pragma once

#include <algorithm>
#include <vector>

namespace rv::bench {

// The q-quantile (0..1) of v; 0 for an empty list.
inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

}  // namespace rv::bench
