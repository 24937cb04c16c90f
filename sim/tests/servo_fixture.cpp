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

int32_t ServoTest::position(int16_t node)
{
    int32_t v = 0;
    EXPECT_EQ(_RVK_01_get_position(0, node, 0, &v), 0);
    return v;
}

int32_t ServoTest::command(int16_t node)
{
    int32_t v = 0;
    EXPECT_EQ(_RVK_01_get_command(0, node, 0, &v), 0);
    return v;
}

int32_t ServoTest::servoCommand(int16_t node)
{
    int32_t v = 0;
    EXPECT_EQ(_RVK_01_get_servo_command(0, node, 0, &v), 0);
    return v;
}

int16_t ServoTest::state(int16_t node)
{
    int16_t v = -1;
    EXPECT_EQ(_RVK_01_motion_done(0, node, 0, &v), 0);
    return v;
}

int32_t ServoTest::status(int16_t node)
{
    int32_t v = 0;
    EXPECT_EQ(_RVK_01_motion_status(0, node, 0, &v), 0);
    return v;
}

int16_t ServoTest::alarm(int16_t node)
{
    int16_t v = -1;
    EXPECT_EQ(_RVK_01_get_alm_code(0, node, 0, &v), 0);
    return v;
}

int16_t ServoTest::lastMotionError(int16_t node)
{
    int16_t v = -1;
    EXPECT_EQ(_RVK_01_get_motion_error_code(0, node, 0, &v), 0);
    return v;
}

int32_t ServoTest::monitor(int16_t node)
{
    int32_t v = 0;
    EXPECT_EQ(_RVK_01_get_monitor(0, node, 0, &v), 0);
    return v;
}

void ServoTest::settle(int16_t node, int maxMs)
{
    ASSERT_GE(runUntil([&] { return state(node) == 0 && (status(node) & kTargetBit); }, maxMs), 0)
        << "the axis does not come to rest";
}

} // namespace simtest
