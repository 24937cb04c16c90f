// PWM channels and watchdogs: period and high time, the remembered
// frequency and duty, and a watchdog that expires at its time.
#include "bench.h"

namespace {

// Registers come in pairs, eight bytes per channel, the period first: channel 2 has its period at
// 0x90 and its high time at 0x94.
uint32_t period(int ch)
{
    return 0x80 + 8 * ch;
}
// The high time fills the low 20 bits; the same word holds the channel's watchdog time from bit 21
// and its enable in bit 31.
uint32_t duty(int ch)
{
    return 0x84 + 8 * ch;
}

class PwmTest : public BenchTest {
  protected:
    // The override replaces the base set-up, so it calls that first; the bench must have its card
    // before the open that expects one.
    void SetUp() override
    {
        BenchTest::SetUp();
        startBench(R"([{"instance": 0, "card_no": 0}])");
        openExpecting(1);
    }
};

} // namespace

// Period is 50,000,000 / hz and duty is in thousandths of it: 100 Hz gives 500000, and duty 500
// makes the high time 250000.
TEST_F(PwmTest, FrequencyWritesPeriodAndHighTimeOfTheChannelsDuty)
{
    struct {
        uint32_t duty, hz, period, high;
    } cases[] = {
        {500, 1000, 50000, 25000}, {500, 100, 500000, 250000}, {0, 400, 125000, 0}, {1000, 1000, 50000, 50000}};
    for (const auto &c : cases) {
        // Duty goes in before the frequency, so the high time checked below has to be worked out
        // again from the remembered duty.
        ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 0, c.duty), 0);
        ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 0, c.hz), 0);
        EXPECT_EQ(cardRegister(0, period(0)) & 0xFFFFF, c.period) << c.hz;
        EXPECT_EQ(cardRegister(0, duty(0)) & 0xFFFFF, c.high) << c.hz << " " << c.duty;
    }
}

// Each channel keeps its own duty: a new frequency on channel 0 is not given
// the duty last set on channel 1.
TEST_F(PwmTest, ANewFrequencyKeepsTheChannelsOwnDuty)
{
    ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 0, 250), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 1, 750), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 0, 500), 0);
    EXPECT_EQ(cardRegister(0, period(0)) & 0xFFFFF, 100000u);
    // 250 thousandths of 100000; channel 1's 750 would give 75000.
    EXPECT_EQ(cardRegister(0, duty(0)) & 0xFFFFF, 25000u);
    // The getters report the card's last values, whichever channel.
    uint32_t f = 0, d = 0;
    ASSERT_EQ(_TALLIX_Get_PWM_Frequency(0, 3, &f), 0);
    ASSERT_EQ(_TALLIX_Get_PWM_Duty_Value(0, 3, &d), 0);
    EXPECT_EQ(f, 500u);
    EXPECT_EQ(d, 750u);
}

TEST_F(PwmTest, DutyUsesTheChannelsOwnPeriod)
{
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 0, 1000), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 1, 200), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 1, 100), 0);
    // 200 Hz gives a period of 250000, a tenth of which is 25000; channel 0's period of 50000
    // would give 5000.
    EXPECT_EQ(cardRegister(0, duty(1)) & 0xFFFFF, 25000u);
}

TEST_F(PwmTest, EnableTakesOnlyOne)
{
    // The 2 follows a 1, so it must switch the channel off and not merely be ignored; the second 1
    // gives the final 0 something to switch off.
    for (auto [value, on] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        ASSERT_EQ(_TALLIX_Set_PWM_Enable(0, 2, static_cast<uint16_t>(value)), 0);
        uint16_t got = 9;
        ASSERT_EQ(_TALLIX_Get_PWM_Enable(0, 2, &got), 0);
        EXPECT_EQ(got, on) << value;
        EXPECT_EQ(cardRegister(0, period(2)) >> 30, on ? 3u : 0u);
    }
}

TEST_F(PwmTest, DutyAndWatchdogFieldsShareTheirRegisterUntouched)
{
    // 1023 sets all ten bits of the time field, so a later PWM write that spills into it shows up.
    ASSERT_EQ(_TALLIX_set_watchdog_Time(0, 1, 1023), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 1, 1000), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Duty_Value(0, 1, 200), 0);
    // Compared without a mask, so a stray bit anywhere in the word fails the test.
    EXPECT_EQ(cardRegister(0, duty(1)), 1023u << 21 | 10000u);
    ASSERT_EQ(_TALLIX_set_watchdog_Time(0, 1, 5), 0);
    ASSERT_EQ(_TALLIX_set_watchdog_Enable(0, 1, 1), 0);
    EXPECT_EQ(cardRegister(0, duty(1)), 0x80000000u | 5u << 21 | 10000u);
    // As with PWM, 2 counts as off, and the time of 5 must survive it.
    ASSERT_EQ(_TALLIX_set_watchdog_Enable(0, 1, 2), 0);
    uint16_t on = 9;
    uint32_t time = 0;
    ASSERT_EQ(_TALLIX_get_watchdog_Enable(0, 1, &on), 0);
    ASSERT_EQ(_TALLIX_get_watchdog_Time(0, 1, &time), 0);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(time, 5u);
}

// A watchdog fed at t expires at t + its time, not a step before: then its
// status is set, its PWM stops and outputs 0..31 stay off until cleared.
TEST_F(PwmTest, WatchdogExpiresAtItsTime)
{
    ASSERT_EQ(_TALLIX_set_output(0, 0, 0xFF), 0);
    ASSERT_EQ(_TALLIX_set_output(0, 4, 0x0F), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 2, 1000), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Enable(0, 2, 1), 0);
    ASSERT_EQ(_TALLIX_set_watchdog_Time(0, 2, 10), 0);
    // Enabling is the last write to this watchdog, so its 10 ms run from here.
    ASSERT_EQ(_TALLIX_set_watchdog_Enable(0, 2, 1), 0);
    advance("9999us");
    uint16_t status = 9;
    // Reading the status must not feed the watchdog, or it would not expire 1 us later.
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 2, &status), 0);
    EXPECT_EQ(status, 0);
    advance("1us");
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 2, &status), 0);
    EXPECT_EQ(status, 1);
    uint16_t on = 9;
    ASSERT_EQ(_TALLIX_Get_PWM_Enable(0, 2, &on), 0);
    EXPECT_EQ(on, 0);
    uint8_t port = 0;
    ASSERT_EQ(_TALLIX_get_output(0, 0, &port), 0);
    EXPECT_EQ(port, 0);
    ASSERT_EQ(_TALLIX_get_output(0, 4, &port), 0);
    EXPECT_EQ(port, 0x0F) << "outputs 32..63 stay";
    // The write still returns 0 while the outputs are held off; only the read-back shows that it
    // had no effect.
    ASSERT_EQ(_TALLIX_set_output(0, 0, 0x01), 0);
    ASSERT_EQ(_TALLIX_get_output(0, 0, &port), 0);
    EXPECT_EQ(port, 0) << "held off while expired";
    ASSERT_EQ(_TALLIX_set_watchdog_Enable(0, 2, 0), 0);
    ASSERT_EQ(_TALLIX_set_watchdog_clear(0, 2), 0);
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 2, &status), 0);
    EXPECT_EQ(status, 0);
    // Written again after the clear, so the check does not depend on whether the value written
    // during the hold was kept.
    ASSERT_EQ(_TALLIX_set_output(0, 0, 0x01), 0);
    ASSERT_EQ(_TALLIX_get_output(0, 0, &port), 0);
    EXPECT_EQ(port, 1);
}

TEST_F(PwmTest, AWatchdogFedInTimeDoesNotExpire)
{
    ASSERT_EQ(_TALLIX_set_watchdog_Time(0, 0, 5), 0);
    ASSERT_EQ(_TALLIX_set_watchdog_Enable(0, 0, 1), 0);
    // Ten gaps of 4 ms make 40 ms, eight times the watchdog's time, yet no single gap reaches 5
    // ms.
    for (int i = 0; i < 10; ++i) {
        advance("4ms");
        ASSERT_EQ(_TALLIX_set_watchdog_Time(0, 0, 5), 0); // any write feeds it
    }
    uint16_t status = 9;
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 0, &status), 0);
    EXPECT_EQ(status, 0);
    // Counted from the last feed in the loop, this is exactly the watchdog's time.
    advance("5ms");
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 0, &status), 0);
    EXPECT_EQ(status, 1);
}

// The bench expires a watchdog on demand, with no time passing: the card
// reacts as at its time, and only that channel's watchdog expires.
TEST_F(PwmTest, TheBenchExpiresAWatchdogOnDemand)
{
    ASSERT_EQ(_TALLIX_set_output(0, 0, 0xFF), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Frequency(0, 1, 1000), 0);
    ASSERT_EQ(_TALLIX_Set_PWM_Enable(0, 1, 1), 0);
    for (uint8_t ch : {0, 1}) {
        // With 1000 ms on both channels, neither is near its own expiry when the fault is
        // injected.
        ASSERT_EQ(_TALLIX_set_watchdog_Time(0, ch, 1000), 0);
        ASSERT_EQ(_TALLIX_set_watchdog_Enable(0, ch, 1), 0);
    }
    control({"dio", "fault", "0", "expire", "1"});
    uint16_t status = 9, on = 9;
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 1, &status), 0);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(_TALLIX_get_watchdog_status(0, 0, &status), 0);
    EXPECT_EQ(status, 0) << "the other watchdog runs on";
    ASSERT_EQ(_TALLIX_Get_PWM_Enable(0, 1, &on), 0);
    EXPECT_EQ(on, 0);
    uint8_t port = 9;
    ASSERT_EQ(_TALLIX_get_output(0, 0, &port), 0);
    EXPECT_EQ(port, 0);
}
