// The second card (card 3 of the small bench) opened and initialised, with
// its axes read through the stand-in library.
#pragma once

#include <cstdint>

#include "bench_fixture.h"

namespace simtest {

constexpr int16_t kCard = 3;

class N750Bench : public BenchTest {
  public:
    void SetUp() override;

    // One reading of an axis, the routine succeeding.
    int32_t command(int16_t axis);
    double position(int16_t axis);
    int16_t done(int16_t axis);
    uint16_t io(int16_t axis);

    void advanceMs(double ms);
};

} // namespace simtest
