// Opening and closing: the scan, card numbers, idempotent open, the output
// error handle, and what every card operation answers around them.
#include <functional>

#include "bench.h"

namespace {

// One card operation of each kind of argument, called with a card number.
const std::vector<std::pair<const char *, std::function<uint16_t(uint8_t)>>> kCardOperations = {
    {"hardware id",
     [](uint8_t c) {
         // The value is dropped here and in the entries below: expectAll compares only the status,
         // so v may stay unwritten when an operation fails.
         uint16_t v;
         return _TALLIX_get_hardware_id(c, &v);
     }},
    {"fpga version",
     [](uint8_t c) {
         uint16_t v;
         return _TALLIX_get_fpga_version(c, &v);
     }},
    {"memory dword",
     [](uint8_t c) {
         uint32_t v;
         return _TALLIX_memory_read_dword(c, 0, 0, &v);
     }},
    {"pcr",
     [](uint8_t c) {
         uint32_t v;
         return _TALLIX_pcr_read(c, 0x3C, &v);
     }},
    {"int status",
     [](uint8_t c) {
         uint16_t v;
         return _TALLIX_get_int_status(c, &v);
     }},
    {"link", [](uint8_t c) { return _TALLIX_link_interrupt(c, nullptr); }},
    {"set output (not yet available)", [](uint8_t c) { return _TALLIX_set_output(c, 0, 1); }},
};

// Runs the whole table with one card number. EXPECT does not stop the loop, so one run names every
// operation that answers differently. The tests expect 3 for a number in range that no open card
// has, and 2 for a number of 16 or more.
void expectAll(uint8_t card, uint16_t status)
{
    for (auto &[name, op] : kCardOperations)
        EXPECT_EQ(op(card), status) << name << " card " << int(card);
}

} // namespace

TEST_F(BenchTest, NoDaemonMeansNoCards)
{
    openExpecting(0);
    openExpecting(0);
    expectAll(0, 3);
}

// Device indexes count the cards found, not the instances: instance 2 becomes index 1. get_card_no
// takes such an index, while get_hardware_id takes a card number, so 9 reaches the card with
// hardware id 2.
TEST_F(BenchTest, InstanceGapGivesDenseDeviceIndexes)
{
    startBench(R"([{"instance": 0, "card_no": 5, "hardware_id": 1}, {"instance": 2, "card_no": 9, "hardware_id": 2}])");
    openExpecting(2);
    uint16_t card = 0, id = 0;
    ASSERT_EQ(_TALLIX_get_card_no(0, &card), 0);
    EXPECT_EQ(card, 5);
    ASSERT_EQ(_TALLIX_get_card_no(1, &card), 0);
    EXPECT_EQ(card, 9);
    // Index 2 is in range but has no device, which answers 3; index 16 is out of range, which
    // answers 2.
    EXPECT_EQ(_TALLIX_get_card_no(2, &card), 3);
    EXPECT_EQ(_TALLIX_get_card_no(16, &card), 2);
    ASSERT_EQ(_TALLIX_get_hardware_id(9, &id), 0);
    EXPECT_EQ(id, 2);
    expectAll(0, 3); // no card has number 0
}

TEST_F(BenchTest, IdentityFieldsComeFromRegisterZero)
{
    startBench(R"([{"instance": 0, "card_no": 3, "fpga_version": 165, "hardware_id": 4660, "fpga_test_version": 7}])");
    openExpecting(1);
    uint32_t raw = 0;
    ASSERT_EQ(_TALLIX_memory_read_dword(3, 0, 0, &raw), 0);
    // The hardware id is the low half, 4660 = 0x1234; the FPGA version sits in bits 20 to 27, 165
    // = 0xA5; the top digit matches card number 3. The test version 7 does not show in this word.
    EXPECT_EQ(raw, 0x3A501234u);
    uint16_t v = 0;
    ASSERT_EQ(_TALLIX_get_fpga_version(3, &v), 0);
    EXPECT_EQ(v, 0xA5);
    ASSERT_EQ(_TALLIX_get_hardware_id(3, &v), 0);
    EXPECT_EQ(v, 0x1234);
    ASSERT_EQ(_TALLIX_get_fpga_test_version(3, &v), 0);
    EXPECT_EQ(v, 7);
}

// Both cards count as devices, but number 4 leads to one of them only: instance 1, with hardware
// id 17.
TEST_F(BenchTest, LaterDuplicateOwnsTheCardNumber)
{
    startBench(
        R"([{"instance": 0, "card_no": 4, "hardware_id": 16}, {"instance": 1, "card_no": 4, "hardware_id": 17}])");
    openExpecting(2);
    uint16_t id = 0;
    ASSERT_EQ(_TALLIX_get_hardware_id(4, &id), 0);
    EXPECT_EQ(id, 17);
    // Close ends the unreachable card's service thread too (the sanitizers
    // see a thread that outlives its device), and a new open works.
    _TALLIX_close();
    openExpecting(2);
}

TEST_F(BenchTest, SecondOpenNeitherRescansNorTouchesCards)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    // Marks the card: a first open clears the outputs while the error handle is 0, so finding
    // 0xA5A5 again at the end shows that the second open left them alone.
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x18, 0xA5A5), 0);
    // Both counts are taken after the write, so that its own traffic is not mistaken for the
    // second open's.
    size_t requests = lines({"dio", "requests", "0"}).size();
    size_t writes = lines({"dio", "writes", "0"}).size();
    openExpecting(1);
    EXPECT_EQ(lines({"dio", "requests", "0"}).size(), requests);
    EXPECT_EQ(lines({"dio", "writes", "0"}).size(), writes);
    EXPECT_EQ(cardRegister(0, 0x18), 0xA5A5u);
}

TEST_F(BenchTest, CardNumberSixteenOrMoreIsRefusedBeforeAnything)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    // The library is not opened in this test. A number in range would answer 3 here, so the 2
    // shows that the range check comes before the search for a device.
    for (uint8_t card : {16, 17, 255})
        expectAll(card, 2);
    uint16_t v;
    EXPECT_EQ(_TALLIX_set_output_error_handle(16, 1), 2);
    EXPECT_EQ(_TALLIX_get_output_error_handle(16, &v), 2);
    // 256 and 0x100 have a zero low byte: cut to eight bits they would name card 0, which is in
    // range. The answer 2 shows that the full number is checked, and on the next line that this
    // happens before the null pointer matters.
    EXPECT_EQ(_TALLIX_Reset_Counter_Value(256, 0), 2);
    EXPECT_EQ(_TALLIX_pcr_read(0x100, 0x3C, nullptr), 2);
}

TEST_F(BenchTest, CardOperationsAnswerNoDeviceOutsideOpen)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    expectAll(0, 3); // before the first open
    openExpecting(1);
    uint16_t id = 0;
    EXPECT_EQ(_TALLIX_get_hardware_id(0, &id), 0);
    expectAll(1, 3); // a number no card reports
    _TALLIX_close();
    expectAll(0, 3);
    EXPECT_EQ(_TALLIX_get_card_no(0, &id), 3);
    openExpecting(1);
    EXPECT_EQ(_TALLIX_get_hardware_id(0, &id), 0);
}

struct ErrorHandleCase {
    uint16_t flag;
    bool keeps; // outputs left as they are at open and close
};

class OutputErrorHandle : public BenchTest, public ::testing::WithParamInterface<ErrorHandleCase> {};

TEST_P(OutputErrorHandle, DecidesWhetherOpenAndCloseClearTheOutputs)
{
    startBench(R"([{"instance": 0, "card_no": 2, "outputs": 4660}])");
    // Needed for flag 2: that value is ignored, so the handle would otherwise keep what an earlier
    // test had stored.
    ASSERT_EQ(_TALLIX_set_output_error_handle(2, 0), 0);               // the library keeps it for the whole process
    ASSERT_EQ(_TALLIX_set_output_error_handle(2, GetParam().flag), 0); // before open, no device needed
    uint16_t stored = 9;
    ASSERT_EQ(_TALLIX_get_output_error_handle(2, &stored), 0);
    EXPECT_EQ(stored, GetParam().flag > 1 ? 0 : GetParam().flag); // other values are ignored
    openExpecting(1);
    // cardRegister names the card by its instance, 0, while the library calls use its card number,
    // 2.
    EXPECT_EQ(cardRegister(0, 0x18), GetParam().keeps ? 4660u : 0u);
    ASSERT_EQ(_TALLIX_memory_write_dword(2, 0, 0x18, 0x55), 0);
    _TALLIX_close();
    // This read still works after close, when the library's own card operations answer 3.
    EXPECT_EQ(cardRegister(0, 0x18), GetParam().keeps ? 0x55u : 0u);
    ASSERT_EQ(_TALLIX_get_output_error_handle(2, &stored), 0); // survives close
    EXPECT_EQ(stored, GetParam().flag > 1 ? 0 : GetParam().flag);
    ASSERT_EQ(_TALLIX_set_output_error_handle(2, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, OutputErrorHandle,
                         ::testing::Values(ErrorHandleCase{0, false}, ErrorHandleCase{1, true},
                                           ErrorHandleCase{2, false}),
                         [](const auto &info) { return "Flag" + std::to_string(info.param.flag); });

TEST_F(BenchTest, OpenAndCloseSwitchOffPwmWatchdogAndInterrupts)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    // The low bits carry a pattern, so the checks after close show that only the enable bits go:
    // 0xC0012345 loses its top two bits, 0x80100000 loses bit 31.
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x88, 0xC0012345), 0); // PWM 1 on
    ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, 0x9C, 0x80100000), 0); // watchdog 3 on
    ASSERT_EQ(_TALLIX_int_control(0, 0x5), 0);
    control({"dio", "irq", "0", "2"});
    _TALLIX_close();
    EXPECT_EQ(cardRegister(0, 0x88), 0x00012345u);
    EXPECT_EQ(cardRegister(0, 0x9C), 0x00100000u);
    // Covers the four trigger registers 0x20, 0x24, 0x28 and 0x2C. The mask leaves out the low
    // bits, where the trigger count is.
    for (uint32_t t = 0x20; t <= 0x2C; t += 4)
        EXPECT_EQ(cardRegister(0, t) & 0xC0000000u, 0u) << std::hex << t;
}
