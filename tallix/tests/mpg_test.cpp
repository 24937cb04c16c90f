// Handwheel and jog: the two modes, the soft axis count, the counter and the
// select inputs the control client sets.
#include "bench.h"

namespace {

// The control register holds several fields at once: the soft axis count in bits 0 to 9, the jog,
// axis and ratio inputs in bits 10 to 22, and mode and clear bits at 27, 30 and 31. The tests
// therefore mask it, or compare it whole when they know every field.
constexpr uint32_t kControl = 0x30, kCounter = 0x34;

class MpgTest : public BenchTest {
  protected:
    void SetUp() override
    {
        BenchTest::SetUp();
        startBench(R"([{"instance": 0, "card_no": 0}])");
        openExpecting(1);
    }
    void setControl(uint32_t v) { ASSERT_EQ(_TALLIX_memory_write_dword(0, 0, kControl, v), 0); }
    int32_t counter()
    {
        // A start value that no test expects, so a getter that stored nothing cannot pass for a
        // counter of 0.
        int32_t c = 12345;
        EXPECT_EQ(_TALLIX_get_mpg_counter(0, &c), 0);
        return c;
    }
};

} // namespace

// The handwheel counts in soft mode too, which gives 25 to be zeroed. Changing to hardware mode
// clears the axis count and leaves bits 31, 30 and 27 set; disabling clears 31 and 27.
TEST_F(MpgTest, HardwareEnableClearsSoftModeAndZeroesTheCounter)
{
    ASSERT_EQ(_TALLIX_set_mpg_soft_enable(0, 1), 0);
    control({"dio", "mpg", "0", "turn", "25"});
    EXPECT_EQ(counter(), 25);
    ASSERT_EQ(_TALLIX_set_mpg_enable(0, 1), 0);
    EXPECT_EQ(cardRegister(0, kControl) & 0x3FF, 0u);
    EXPECT_EQ(cardRegister(0, kControl) & 0xC8000000u, 0xC8000000u);
    EXPECT_EQ(counter(), 0);
    uint16_t v = 9;
    ASSERT_EQ(_TALLIX_get_mpg_soft_enable(0, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(_TALLIX_get_mpg_enable(0, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(_TALLIX_set_mpg_enable(0, 0), 0);
    EXPECT_EQ(cardRegister(0, kControl) & 0x88000000u, 0u);
}

TEST_F(MpgTest, SoftEnableOrsTenIntoTheAxisCount)
{
    // In binary 4 is 0100 and 10 is 1010, so the OR gives 1110, which is 14: a count already there
    // is merged, not replaced. Disabling then clears the count together with bits 31 and 27.
    for (auto [before, after] : {std::pair{0u, 10u}, std::pair{4u, 14u}}) {
        setControl(before);
        ASSERT_EQ(_TALLIX_set_mpg_soft_enable(0, 1), 0);
        uint16_t axes = 0, soft = 0;
        ASSERT_EQ(_TALLIX_get_mpg_soft_axes(0, &axes), 0);
        ASSERT_EQ(_TALLIX_get_mpg_soft_enable(0, &soft), 0);
        EXPECT_EQ(axes, after);
        EXPECT_EQ(soft, 1);
        ASSERT_EQ(_TALLIX_set_mpg_soft_enable(0, 0), 0);
        EXPECT_EQ(cardRegister(0, kControl) & 0x880003FFu, 0u);
    }
}

TEST_F(MpgTest, AnEnableOtherThanZeroOrOneWritesNothing)
{
    uint64_t before = writesTaken(0);
    // The call still answers 0, so only the card's write count can show that the value was
    // ignored.
    EXPECT_EQ(_TALLIX_set_mpg_enable(0, 2), 0);
    EXPECT_EQ(_TALLIX_set_mpg_soft_enable(0, 7), 0);
    EXPECT_EQ(writesTaken(0), before);
}

// What remains without the count field decides: 0x00000007 leaves 0, so 4 is stored, while
// 0x08000007 leaves 0x08000000, which is stored as it is. A count of 10 simply fills the field and
// gives 0x0800000A.
TEST_F(MpgTest, SoftAxesZeroWritesFourOnlyWhenEverythingElseIsZero)
{
    setControl(0x00000007);
    ASSERT_EQ(_TALLIX_set_mpg_soft_axes(0, 0), 0);
    EXPECT_EQ(cardRegister(0, kControl), 4u);
    setControl(0x08000007);
    ASSERT_EQ(_TALLIX_set_mpg_soft_axes(0, 0), 0);
    EXPECT_EQ(cardRegister(0, kControl), 0x08000000u);
    ASSERT_EQ(_TALLIX_set_mpg_soft_axes(0, 10), 0);
    EXPECT_EQ(cardRegister(0, kControl), 0x0800000Au);
}

TEST_F(MpgTest, CounterCountsBothWaysAndClearIsSeenByTheNextRead)
{
    control({"dio", "mpg", "0", "turn", "5"}); // not enabled: not counted
    ASSERT_EQ(_TALLIX_set_mpg_enable(0, 1), 0);
    EXPECT_EQ(counter(), 0);
    control({"dio", "mpg", "0", "turn", "-7"});
    EXPECT_EQ(counter(), -7);
    control({"dio", "mpg", "0", "turn", "3"});
    EXPECT_EQ(counter(), -4);
    ASSERT_EQ(_TALLIX_clear_mpg_counter(0), 0);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(cardRegister(0, kControl) & 0x40000000u, 0u) << "the clear bit is pulsed";
}

// Input i of a field is register bit (top - i); the getters turn it back.
TEST_F(MpgTest, SelectAndJogInputsComeBackInInputOrder)
{
    // The top bit is 19 for axis, 15 for jog and 22 for ratio. Jog 0x21 is inputs 0 and 5, so bits
    // 15 and 10; ratio 4 is input 2, so bit 20.
    struct {
        const char *field;
        const char *bits;
        uint32_t registerBits;
    } cases[] = {{"axis", "2", 1u << 18},
                 {"axis", "8", 1u << 16},
                 {"jog", "1", 1u << 15},
                 {"jog", "0x21", 1u << 15 | 1u << 10},
                 {"ratio", "4", 1u << 20}};
    for (const auto &c : cases) {
        // The inputs stay as last set, so all three fields are zeroed before each case; otherwise
        // the whole-register comparison would see the case before.
        control({"dio", "mpg", "0", "axis", "0"});
        control({"dio", "mpg", "0", "jog", "0"});
        control({"dio", "mpg", "0", "ratio", "0"});
        control({"dio", "mpg", "0", c.field, c.bits});
        EXPECT_EQ(cardRegister(0, kControl), c.registerBits) << c.field << " " << c.bits;
        uint16_t got = 0;
        std::string field = c.field;
        if (field == "axis")
            ASSERT_EQ(_TALLIX_get_mpg_axis_io_state(0, &got), 0);
        else if (field == "jog")
            ASSERT_EQ(_TALLIX_get_jog_io_state(0, &got), 0);
        else
            ASSERT_EQ(_TALLIX_get_mpg_ratio_io_state(0, &got), 0);
        // Base 0 lets stoul read both "8" and "0x21".
        EXPECT_EQ(got, std::stoul(c.bits, nullptr, 0)) << c.field << " " << c.bits;
    }
}

TEST_F(MpgTest, InSoftModeTheJogInputsAreAxisInputsFourToNine)
{
    ASSERT_EQ(_TALLIX_set_mpg_soft_enable(0, 1), 0);
    control({"dio", "mpg", "0", "axis", "1"});
    control({"dio", "mpg", "0", "jog", "0x22"});
    uint16_t axis = 0, jog = 0;
    ASSERT_EQ(_TALLIX_get_mpg_axis_io_state(0, &axis), 0);
    ASSERT_EQ(_TALLIX_get_jog_io_state(0, &jog), 0);
    EXPECT_EQ(jog, 0x22);
    // Jog 0x22 is inputs 1 and 5, which become axis inputs 5 and 9; with axis input 0 the result
    // is 0x221.
    EXPECT_EQ(axis, 0x1 | 0x22 << 4);
    // The library's writes keep the card's inputs.
    ASSERT_EQ(_TALLIX_set_mpg_soft_axes(0, 3), 0);
    // The axis count is now 3, yet inputs 5 and 9 still come back: the count does not mask them.
    ASSERT_EQ(_TALLIX_get_mpg_axis_io_state(0, &axis), 0);
    EXPECT_EQ(axis, 0x1 | 0x22 << 4);
    uint32_t status = 0;
    ASSERT_EQ(_TALLIX_get_mpg_status(0, &status), 0);
    EXPECT_EQ(status, cardRegister(0, kControl));
}
