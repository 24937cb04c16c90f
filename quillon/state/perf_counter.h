// Millisecond timing from the high-resolution counter, in the units the
// panels keep: PerfNow is the counter value divided by 10 000.
#pragma once

namespace state {

double PerfNow();
// Milliseconds since a value PerfNow returned.
double ElapsedMs(double start);

} // namespace state
