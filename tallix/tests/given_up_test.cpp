// A card whose driver let go of it (the bench was reloaded or stopped) must
// not look like a card: register access fails until the library is opened
// again.
#include "bench.h"

TEST_F(BenchTest, AReloadedBenchGivesUpTheOldWindow)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    uint8_t v = 0;
    ASSERT_EQ(_TALLIX_get_input(0, 0, &v), 0);
    control({"load-json", R"({"clock": {"mode": "manual"}, "dio_cards": [{"instance": 0, "card_no": 0}]})"});
    EXPECT_EQ(_TALLIX_get_input(0, 0, &v), 6);
    EXPECT_EQ(_TALLIX_set_output(0, 0, 1), 6) << "its read fails first";
    EXPECT_EQ(_TALLIX_memory_write_dword(0, 0, 0x18, 1), 7);
    for (int i = 0; i < 5000; ++i) // more than the log holds: nothing waits, nothing passes
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x18, 1), 7);
    _TALLIX_close();
    openExpecting(1);
    EXPECT_EQ(_TALLIX_get_input(0, 0, &v), 0);
    EXPECT_EQ(_TALLIX_set_output(0, 0, 1), 0);
}

TEST_F(BenchTest, AStoppedDaemonGivesUpTheWindow)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    server_->stop();
    uint16_t n = 0;
    EXPECT_EQ(_TALLIX_get_input_trigger_count(0, 0, &n), 6);
    EXPECT_EQ(_TALLIX_memory_write_dword(0, 0, 0x18, 1), 7);
}
