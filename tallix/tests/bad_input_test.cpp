// Refused calls: the order of the codes (2 before the lock, then the
// argument checks, then 3), null out pointers, and that a refused call
// writes nothing and changes nothing.
#include <functional>

#include "bench.h"

namespace {

// One call with its bad argument built in and only the card number left open, so that the test can
// repeat it for a present, a missing and an impossible card.
struct BadCall {
    const char *name;
    std::function<uint16_t(uint8_t card)> call;
};

// Valid targets for the rows whose fault is another argument, so that their 14 cannot come from a
// null pointer. They stand outside any function so that the lambdas can use them without a
// capture; the test never looks at their contents.
uint8_t u8;
uint16_t u16;
uint32_t u32;

// Every register export with an argument out of range or a null out pointer.
const BadCall kBadCalls[] = {
    {"set_output port 8", [](uint8_t c) { return _TALLIX_set_output(c, 8, 1); }},
    {"get_output port 8", [](uint8_t c) { return _TALLIX_get_output(c, 8, &u8); }},
    {"get_output null", [](uint8_t c) { return _TALLIX_get_output(c, 0, nullptr); }},
    {"get_input port 8", [](uint8_t c) { return _TALLIX_get_input(c, 8, &u8); }},
    {"get_input null", [](uint8_t c) { return _TALLIX_get_input(c, 0, nullptr); }},
    {"set_single_output 64", [](uint8_t c) { return _TALLIX_set_single_output(c, 64, 1); }},
    {"get_single_output 64", [](uint8_t c) { return _TALLIX_get_single_output(c, 64, &u16); }},
    {"get_single_output null", [](uint8_t c) { return _TALLIX_get_single_output(c, 0, nullptr); }},
    {"get_single_input 64", [](uint8_t c) { return _TALLIX_get_single_input(c, 64, &u16); }},
    {"get_single_input null", [](uint8_t c) { return _TALLIX_get_single_input(c, 0, nullptr); }},
    {"get_input_trigger_count 4", [](uint8_t c) { return _TALLIX_get_input_trigger_count(c, 4, &u16); }},
    {"get_input_trigger_count null", [](uint8_t c) { return _TALLIX_get_input_trigger_count(c, 0, nullptr); }},
    {"reset_input_trigger_count 4", [](uint8_t c) { return _TALLIX_reset_input_trigger_count(c, 4); }},
    {"get_output_error_handle null", [](uint8_t c) { return _TALLIX_get_output_error_handle(c, nullptr); }},
    {"set_mpg_soft_axes 11", [](uint8_t c) { return _TALLIX_set_mpg_soft_axes(c, 11); }},
    {"get_mpg_enable null", [](uint8_t c) { return _TALLIX_get_mpg_enable(c, nullptr); }},
    {"get_mpg_soft_enable null", [](uint8_t c) { return _TALLIX_get_mpg_soft_enable(c, nullptr); }},
    {"get_mpg_soft_axes null", [](uint8_t c) { return _TALLIX_get_mpg_soft_axes(c, nullptr); }},
    {"get_mpg_counter null", [](uint8_t c) { return _TALLIX_get_mpg_counter(c, nullptr); }},
    {"get_mpg_status null", [](uint8_t c) { return _TALLIX_get_mpg_status(c, nullptr); }},
    {"get_mpg_axis_io_state null", [](uint8_t c) { return _TALLIX_get_mpg_axis_io_state(c, nullptr); }},
    {"get_jog_io_state null", [](uint8_t c) { return _TALLIX_get_jog_io_state(c, nullptr); }},
    {"get_mpg_ratio_io_state null", [](uint8_t c) { return _TALLIX_get_mpg_ratio_io_state(c, nullptr); }},
    {"Set_Counter_Mode 8", [](uint8_t c) { return _TALLIX_Set_Counter_Mode(c, 8, 0); }},
    {"Get_Counter_Mode 8", [](uint8_t c) { return _TALLIX_Get_Counter_Mode(c, 8, &u16); }},
    {"Get_Counter_Mode null", [](uint8_t c) { return _TALLIX_Get_Counter_Mode(c, 0, nullptr); }},
    {"Get_Counter_Value 8", [](uint8_t c) { return _TALLIX_Get_Counter_Value(c, 8, &u32); }},
    {"Get_Counter_Value null", [](uint8_t c) { return _TALLIX_Get_Counter_Value(c, 0, nullptr); }},
    {"Reset_Counter_Value 8", [](uint8_t c) { return _TALLIX_Reset_Counter_Value(c, 8); }},
    {"Get_Overflow_Times 8", [](uint8_t c) { return _TALLIX_Get_Overflow_Times(c, 8, &u16); }},
    {"Get_Overflow_Times null", [](uint8_t c) { return _TALLIX_Get_Overflow_Times(c, 0, nullptr); }},
    {"Get_Underflow_Times 8", [](uint8_t c) { return _TALLIX_Get_Underflow_Times(c, 8, &u16); }},
    {"Get_Underflow_Times null", [](uint8_t c) { return _TALLIX_Get_Underflow_Times(c, 0, nullptr); }},
    {"Reset_Counter_Trigger_Times 8", [](uint8_t c) { return _TALLIX_Reset_Counter_Trigger_Times(c, 8); }},
    {"Set_Output_Mode 8", [](uint8_t c) { return _TALLIX_Set_Output_Mode(c, 8, 0); }},
    {"Get_Output_Mode null", [](uint8_t c) { return _TALLIX_Get_Output_Mode(c, 0, nullptr); }},
    {"Set_Output_Enable 8", [](uint8_t c) { return _TALLIX_Set_Output_Enable(c, 8, 1); }},
    {"Get_Output_Enable 8", [](uint8_t c) { return _TALLIX_Get_Output_Enable(c, 8, &u16); }},
    {"Set_Output_Pulse_Width 0", [](uint8_t c) { return _TALLIX_Set_Output_Pulse_Width(c, 0, 0); }},
    {"Set_Output_Pulse_Width 256", [](uint8_t c) { return _TALLIX_Set_Output_Pulse_Width(c, 0, 256); }},
    {"Set_Output_Pulse_Width channel 8", [](uint8_t c) { return _TALLIX_Set_Output_Pulse_Width(c, 8, 10); }},
    {"Get_Output_Pulse_Width null", [](uint8_t c) { return _TALLIX_Get_Output_Pulse_Width(c, 0, nullptr); }},
    {"Set_Output_Pulse_Inverse 8", [](uint8_t c) { return _TALLIX_Set_Output_Pulse_Inverse(c, 8, 1); }},
    {"Get_Output_Pulse_Inverse null", [](uint8_t c) { return _TALLIX_Get_Output_Pulse_Inverse(c, 0, nullptr); }},
    {"Set_PWM_Enable 4", [](uint8_t c) { return _TALLIX_Set_PWM_Enable(c, 4, 1); }},
    {"Get_PWM_Enable null", [](uint8_t c) { return _TALLIX_Get_PWM_Enable(c, 0, nullptr); }},
    {"Set_PWM_Frequency 99", [](uint8_t c) { return _TALLIX_Set_PWM_Frequency(c, 0, 99); }},
    {"Set_PWM_Frequency 1001", [](uint8_t c) { return _TALLIX_Set_PWM_Frequency(c, 0, 1001); }},
    {"Set_PWM_Frequency channel 4", [](uint8_t c) { return _TALLIX_Set_PWM_Frequency(c, 4, 500); }},
    {"Get_PWM_Frequency null", [](uint8_t c) { return _TALLIX_Get_PWM_Frequency(c, 0, nullptr); }},
    {"Set_PWM_Duty_Value 1001", [](uint8_t c) { return _TALLIX_Set_PWM_Duty_Value(c, 0, 1001); }},
    {"Set_PWM_Duty_Value channel 4", [](uint8_t c) { return _TALLIX_Set_PWM_Duty_Value(c, 4, 500); }},
    {"Get_PWM_Duty_Value 4", [](uint8_t c) { return _TALLIX_Get_PWM_Duty_Value(c, 4, &u32); }},
    {"set_watchdog_Enable 4", [](uint8_t c) { return _TALLIX_set_watchdog_Enable(c, 4, 1); }},
    {"get_watchdog_Enable null", [](uint8_t c) { return _TALLIX_get_watchdog_Enable(c, 0, nullptr); }},
    {"set_watchdog_Time 1024", [](uint8_t c) { return _TALLIX_set_watchdog_Time(c, 0, 1024); }},
    {"get_watchdog_Time null", [](uint8_t c) { return _TALLIX_get_watchdog_Time(c, 0, nullptr); }},
    {"set_watchdog_clear 4", [](uint8_t c) { return _TALLIX_set_watchdog_clear(c, 4); }},
    {"get_watchdog_status null", [](uint8_t c) { return _TALLIX_get_watchdog_status(c, 0, nullptr); }},
    {"get_int_status null", [](uint8_t c) { return _TALLIX_get_int_status(c, nullptr); }},
    {"get_hardware_id null", [](uint8_t c) { return _TALLIX_get_hardware_id(c, nullptr); }},
    {"memory_read_dword null", [](uint8_t c) { return _TALLIX_memory_read_dword(c, 0, 0x10, nullptr); }},
};

// Joins the bench fixture with the table: each row of kBadCalls becomes a test of its own, with
// its own fixture object.
class BadInput : public BenchTest, public ::testing::WithParamInterface<BadCall> {};

} // namespace

// 2 before anything else; 14 next, whether or not the card exists and
// whether or not the library is open; and nothing reaches the card.
TEST_P(BadInput, CodesComeInOrderAndNothingIsWritten)
{
    // Card 0 is there, so once the library is open a call on it can only be refused for its
    // argument.
    startBench(R"([{"instance": 0, "card_no": 0}])");
    const BadCall &c = GetParam();
    // No card can be found yet, and good arguments would give 3 here; 14 shows that the arguments
    // are checked before the lookup.
    EXPECT_EQ(c.call(0), 14) << "before open";
    openExpecting(1);
    // These calls carry two faults, the card number and the argument, and the card number must
    // win. 16 is the first number out of range, 255 the largest that a uint8_t holds.
    EXPECT_EQ(c.call(16), 2);
    EXPECT_EQ(c.call(255), 2);
    // 5 is a possible card number that the bench does not have. Good arguments would give 3, so 14
    // again shows the argument check coming before the lookup.
    EXPECT_EQ(c.call(5), 14) << "a card number with no card";
    // Counted only around the call on card 0, the one card that a write could reach. The count is
    // taken after the open, so that writes made while opening do not matter.
    uint64_t before = writesTaken(0);
    EXPECT_EQ(c.call(0), 14);
    EXPECT_EQ(writesTaken(0), before);
    _TALLIX_close();
    // Closing must not change the order of the checks: the bad argument is still reported, not the
    // missing card.
    EXPECT_EQ(c.call(0), 14) << "after close";
}

// Makes one test for each row and names it after the row, so that a failure shows which export
// gave the wrong code.
INSTANTIATE_TEST_SUITE_P(Exports, BadInput, ::testing::ValuesIn(kBadCalls), [](const auto &info) {
    std::string n = info.param.name;
    // Other characters become an underscore, as gtest allows no spaces in a name: "get_output port
    // 8" turns into "get_output_port_8". Two rows must not end up with the same name. The cast is
    // needed because isalnum is undefined for a negative char.
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// With good arguments the card lookup answers: 3 for no card or a closed
// library.
TEST_F(BenchTest, GoodArgumentsOnAMissingCardGiveNoDevice)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    uint8_t v = 0;
    // The arguments are good but the library is not open yet, so the lookup finds no card and
    // answers 3.
    EXPECT_EQ(_TALLIX_get_input(0, 0, &v), 3);
    openExpecting(1);
    // The same call now succeeds, which proves that the 3 above came from the closed library and
    // not from the arguments.
    EXPECT_EQ(_TALLIX_get_input(0, 0, &v), 0);
    // In range but not on the bench: a read, a setter with a value and a plain reset must all
    // answer 3.
    EXPECT_EQ(_TALLIX_get_input(5, 0, &v), 3);
    EXPECT_EQ(_TALLIX_Set_PWM_Frequency(5, 0, 500), 3);
    EXPECT_EQ(_TALLIX_Reset_Counter_Value(5, 0), 3);
    // The range of the card number is checked before the lookup, so 16 gives 2 and not 3.
    EXPECT_EQ(_TALLIX_Reset_Counter_Value(16, 0), 2);
}

// A refused frequency or duty leaves the remembered values as they were.
TEST_F(BenchTest, RefusedPwmValuesAreNotRemembered)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    openExpecting(1);
    // Two accepted values that differ from each other and from every refused one below, so that a
    // mix-up or an overwrite would show in the final reads.
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 2, 400), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 2, 300), 0);
    // Each value is refused for its range alone, since the card and the channel are good.
    EXPECT_EQ(_TALLIX_Set_PWM_Frequency(0, 2, 99), 14);
    EXPECT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 2, 1001), 14);
    // 500 is a good frequency, so only the missing card stops it. It uses the same channel 2, so a
    // value remembered by channel alone would show up as 500 on card 0.
    EXPECT_EQ(_TALLIX_Set_PWM_Frequency(3, 2, 500), 3); // no card 3
    // Start at 0, so that a getter that returned 0 without filling them in would fail the
    // comparisons.
    uint32_t f = 0, d = 0;
    ASSERT_EQ(_TALLIX_Get_PWM_Frequency(0, 2, &f), 0);
    ASSERT_EQ(_TALLIX_Get_PWM_Duty_Value(0, 2, &d), 0);
    EXPECT_EQ(f, 400u);
    EXPECT_EQ(d, 300u);
}

// The lifecycle and identity exports refuse null pointers before doing
// anything.
TEST_F(BenchTest, NullPointersOfTheFrameAreRefused)
{
    startBench(R"([{"instance": 0, "card_no": 0}])");
    // Called before any successful open, so that the next call can tell whether the refused one
    // still opened the library.
    EXPECT_EQ(_TALLIX_open_card(nullptr), 14);
    uint16_t n = 0;
    // The pointer is good here, so 3 can only mean that no card was found.
    EXPECT_EQ(_TALLIX_get_card_no(0, &n), 3) << "the refused open opened nothing";
    char buf[256];
    // The buffer and its size are good; the null last argument is the only reason for the refusal.
    EXPECT_EQ(_TALLIX_get_DLL_path(buf, sizeof buf, nullptr), 14);
    EXPECT_EQ(_TALLIX_get_DLL_version(buf, sizeof buf, nullptr), 14);
    openExpecting(1);
    // Card 0 exists now, so 14 comes from the pointer alone. With card 16 the same null pointer
    // gives 2, because the card number is checked first.
    EXPECT_EQ(_TALLIX_get_card_no(0, nullptr), 14);
    EXPECT_EQ(_TALLIX_get_card_no(16, nullptr), 2);
}
