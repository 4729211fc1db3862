#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// The benchmarks' clock: milliseconds of a steady clock, and the median of
// several runs, which one slow run on a busy machine does not move.
namespace BenchTiming {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <typename F>
double MedianMilliseconds(int runs, F run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace BenchTiming
