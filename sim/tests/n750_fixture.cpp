/*
 * Opens and initialises the card on top of the bench's own set-up, then reads its axes one value
 * per call and moves model time on through ctl.
 */
#include "n750_fixture.h"

#include <string>

namespace simtest {

void N750Bench::SetUp()
{
    BenchTest::SetUp();
    int16_t n = 0;
    ASSERT_EQ(_n750_open(&n), 0);
    ASSERT_EQ(_n750_initial_card(kCard), 0);
}

int32_t N750Bench::command(int16_t axis)
{
    int32_t v = 0;
    // EXPECT rather than ASSERT in these readers: ASSERT returns without a value, which does not
    // compile in a function that returns one.
    EXPECT_EQ(_n750_get_command(kCard, axis, &v), 0);
    return v;
}

double N750Bench::position(int16_t axis)
{
    double v = 0;
    EXPECT_EQ(_n750_get_position(kCard, axis, &v), 0);
    return v;
}

int16_t N750Bench::done(int16_t axis)
{
    // Starts at -1 so that a failed read is not taken for 0, at rest.
    int16_t v = -1;
    EXPECT_EQ(_n750_motion_done(kCard, axis, &v), 0);
    return v;
}

uint16_t N750Bench::io(int16_t axis)
{
    uint16_t v = 0;
    EXPECT_EQ(_n750_get_io_status(kCard, axis, &v), 0);
    return v;
}

void N750Bench::advanceMs(double ms)
{
    ctl({"advance", std::to_string(ms) + "ms"});
}

} // namespace simtest
