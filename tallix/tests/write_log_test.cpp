// The card sees every register store in order, pulses included, even when
// more stores come than its log holds between two looks.
#include <string>

#include "bench.h"

namespace {

std::string entry(uint32_t offset, uint32_t value)
{
    char b[40];
    std::snprintf(b, sizeof b, "0x%02X 4 0x%08X", offset, value);
    return b;
}

} // namespace

TEST_F(BenchTest, PulsedBitsReachTheCard)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    // Counter 0 holds a value; its reset bit is pulsed 0 -> 1 -> 0 by plain stores.
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x44, 1234), 0);
    for (uint32_t v : {0x00000000u, 0x80000000u, 0x00000000u})
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x40, v), 0);
    auto w = lines({"dio", "writes", "0", "4"});
    EXPECT_EQ(w,
              (std::vector<std::string>{entry(0x44, 1234), entry(0x40, 0), entry(0x40, 0x80000000), entry(0x40, 0)}));
    EXPECT_EQ(cardRegister(0, 0x44), 0u);
    uint32_t v = 1;
    ASSERT_EQ(_TALLIX_memory_read_dword(0, 0, 0x44, &v), 0); // the window shows the card's state
    EXPECT_EQ(v, 0u);
}

TEST_F(BenchTest, MoreStoresThanTheLogHoldsAreAllSeenInOrder)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    constexpr uint32_t kStores = 10000; // more than twice the log's size
    for (uint32_t i = 1; i <= kStores; ++i)
        ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0xC0 + 4 * (i % 4), i), 0);
    auto w = lines({"dio", "writes", "0", "8"});
    std::vector<std::string> expected;
    for (uint32_t i = kStores - 7; i <= kStores; ++i)
        expected.push_back(entry(0xC0 + 4 * (i % 4), i));
    EXPECT_EQ(w, expected);
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(cardRegister(0, 0xC0 + 4 * k), kStores - (kStores - k) % 4);
}

TEST_F(BenchTest, ReadOnlyRegistersKeepTheCardsValue)
{
    startBench(R"([{"instance": 0, "card_no": 6, "hardware_id": 300}])");
    openExpecting(1);
    ASSERT_EQ(_TALLIX_memory_write_dword(6, 0, 0x00, 0), 0);
    control({"dio", "show"}); // the card takes in the store
    uint16_t id = 0;
    ASSERT_EQ(_TALLIX_get_hardware_id(6, &id), 0);
    EXPECT_EQ(id, 300);
}
