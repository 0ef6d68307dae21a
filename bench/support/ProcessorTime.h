#pragma once
// Processor time of the calling thread, for benchmarks on a shared machine: other programs that
// take the processor away lengthen the wall clock, not this. With OneProcessor.h the figures a
// benchmark compares are all taken on one processor.

#include <algorithm>
#include <ctime>
#include <vector>

namespace bench {

inline double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor seconds of one call of the work.
template <typename F>
double ProcessorSecondsOf(F&& work) {
    const double start = ProcessorSeconds();
    work();
    return ProcessorSeconds() - start;
}

// The lowest and highest of the ratios a[i] / b[i] of rounds taken in turn.
struct Spread {
    double low = 0, high = 0;
};
inline Spread RatioSpread(const std::vector<double>& a, const std::vector<double>& b) {
    Spread spread{1e300, 0};
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (b[i] <= 0) continue;
        spread.low = std::min(spread.low, a[i] / b[i]);
        spread.high = std::max(spread.high, a[i] / b[i]);
    }
    if (spread.high == 0) spread.low = 0;
    return spread;
}

}  // namespace bench
