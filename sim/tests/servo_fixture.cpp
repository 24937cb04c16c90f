/*
 * Boots the bench with axis 1's servo on, then steps model time one millisecond at a time until a
 * condition holds, such as an axis coming to rest.
 */
#include "servo_fixture.h"

namespace simtest {

void ServoTest::SetUp()
{
    BenchTest::SetUp();
    bootAll();
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
}

int ServoTest::runUntil(const std::function<bool()> &pred, int maxMs)
{
    for (int t = 0; t <= maxMs; ++t) {
        if (pred())
            return t;
        ms(1);
    }
    return -1;
}

void ServoTest::settle(int16_t node, int maxMs)
{
    ASSERT_GE(runUntil([&] { return state(node) == 0 && (status(node) & kTargetBit); }, maxMs), 0)
        << "the axis does not come to rest";
}

} // namespace simtest
