/*
 * Scales steady-clock nanoseconds down by 10 000 and turns the difference of two such readings
 * into milliseconds: a difference of 100 000 gives 1000 ms.
 */
#include "perf_counter.h"

#include <chrono>

namespace state {

namespace {
// The counter ticks in nanoseconds here.
constexpr double kFrequency = 1e9;
} // namespace

double PerfNow()
{
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    static_assert(std::chrono::steady_clock::period::den == 1000000000 && std::chrono::steady_clock::period::num == 1);
    return static_cast<double>(ticks) / 10000.0;
}

double ElapsedMs(double start)
{
    return (PerfNow() - start) * 1000.0 / (kFrequency / 10000.0);
}

} // namespace state
