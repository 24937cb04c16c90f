// What the second card's configuration values do to its axes: the logic
// settings flip what the card sees, SD, ALM and EMG stop moves their way, INP
// holds a move's end, the latch captures on its source's chosen edge, every
// interrupt event is raised, the pulse width caps the output rate, ERC pulses
// for its time, RALM clears a latched alarm, and the feedback counter and the
// gear scale what moves and what is counted.
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "n750_fixture.h"

namespace simtest {
namespace {

class N750Effects : public N750Bench {
  public:
    double speed(int16_t axis)
    {
        double v = 0;
        EXPECT_EQ(_n750_get_current_speed(kCard, axis, &v), 0);
        return v;
    }
    double latched(int16_t axis)
    {
        double v = 0;
        EXPECT_EQ(_n750_get_ltc_position(kCard, axis, &v), 0);
        return v;
    }
    void signal(int16_t axis, const std::string &name, bool on)
    {
        ctl({"set", "n750-axis", std::to_string(kCard), std::to_string(axis), name, on ? "on" : "off"});
    }
    void advance(const std::string &d) { ctl({"advance", d}); }
    // Runs 1 ms at a time until the axis is at rest; false after limitMs.
    bool settle(int16_t axis, int limitMs)
    {
        for (int ms = 0; ms <= limitMs; ++ms) {
            if (done(axis) == 0)
                return true;
            advanceMs(1);
        }
        return false;
    }
    // A quick move to `to` (command units), waiting until it is over.
    void moveTo(int16_t axis, int32_t to)
    {
        ASSERT_EQ(_n750_start_ta_move(kCard, axis, to, 0, 100000, 0, 0), 0);
        ASSERT_TRUE(settle(axis, 2000));
    }
};

// --- logic settings ---------------------------------------------------------

struct LogicCase {
    const char *name;
    std::function<int16_t(int16_t logic)> setLogic; // on axis 1
    const char *signal;
    int bit;
};
void PrintTo(const LogicCase &c, std::ostream *os)
{
    *os << c.name;
}

const LogicCase kLogics[] = {
    {"ElPlus", [](int16_t l) { return _n750_set_ell(kCard, 1, l); }, "el+", 2},
    {"ElMinus", [](int16_t l) { return _n750_set_ell(kCard, 1, l); }, "el-", 3},
    {"Org", [](int16_t l) { return _n750_set_org(kCard, 1, l); }, "org", 4},
    {"Ez", [](int16_t l) { return _n750_set_ez(kCard, 1, l); }, "ez", 9},
    {"Alm", [](int16_t l) { return _n750_set_alm(kCard, 1, l, 0); }, "alm", 1},
    {"EmgInverse", [](int16_t l) { return _n750_set_emg(kCard, 1, l); }, "emg", 6},
    {"Sd", [](int16_t l) { return _n750_set_sd(kCard, 1, 1, l, 2); }, "sd", 12},
    {"Inp", [](int16_t l) { return _n750_set_inp(kCard, 1, 1, l); }, "inp", 13},
};

class N750Logic : public N750Effects, public ::testing::WithParamInterface<LogicCase> {};

TEST_P(N750Logic, ActiveHighInvertsWhatTheCardSees)
{
    const LogicCase &c = GetParam();
    moveTo(1, 5000); // clear of ORG and the index pulse
    const uint16_t bit = static_cast<uint16_t>(1u << c.bit);
    EXPECT_EQ(io(1) & bit, 0) << "input off, active low";
    ASSERT_EQ(c.setLogic(1), 0);
    EXPECT_EQ(io(1) & bit, bit) << "input off, active high";
    signal(1, c.signal, true);
    EXPECT_EQ(io(1) & bit, 0) << "input on, active high";
    ASSERT_EQ(c.setLogic(0), 0);
    EXPECT_EQ(io(1) & bit, bit) << "input on, active low";
}

INSTANTIATE_TEST_SUITE_P(N750, N750Logic, ::testing::ValuesIn(kLogics),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Effects, InvertedLimitLogicRefusesMotionBothWays)
{
    ASSERT_EQ(_n750_set_ell(kCard, 2, 1), 0);
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, 100, 0, 1000, 0, 0), 112);
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, -100, 0, 1000, 0, 0), 112);
    ASSERT_EQ(_n750_set_ell(kCard, 2, 0), 0);
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, 100, 0, 1000, 0, 0), 0);
}

struct HomeLogicCase {
    const char *name;
    int16_t mode;
    std::function<void(N750Effects &)> setup; // before the homing starts
    const char *assertAt;                     // a signal asserted 100 ms into the search, or nullptr
    int32_t end;                              // from 5000 with offset 200
};
void PrintTo(const HomeLogicCase &c, std::ostream *os)
{
    *os << c.name;
}

const HomeLogicCase kHomeLogics[] = {
    // The switch itself: ORG at 0.
    {"OrgAsWired", 1, [](N750Effects &) {}, nullptr, 200},
    // Active high: the card sees ORG everywhere but at the switch, so it takes it at once.
    {"OrgInverted", 1, [](N750Effects &) { _n750_set_org(kCard, 0, 1); }, nullptr, 5200},
    // At 10000 pulses/s the search is 1000 further on after 100 ms.
    {"OrgAssertedDuringTheSearch", 1, [](N750Effects &) {}, "org", 4000 + 200},
    {"IndexInverted", 29, [](N750Effects &) { _n750_set_ez(kCard, 0, 1); }, nullptr, 5200},
    // Mode 8 (ORG, then the next index): an inverted ORG is found at once, the index follows.
    {"OrgInvertedThenIndex", 8, [](N750Effects &) { _n750_set_org(kCard, 0, 1); }, nullptr, 0 + 200},
};

class N750HomeLogic : public N750Effects, public ::testing::WithParamInterface<HomeLogicCase> {};

TEST_P(N750HomeLogic, TheSearchEndsWhereTheCardSeesItsSignal)
{
    const HomeLogicCase &h = GetParam();
    moveTo(0, 5000);
    h.setup(*this);
    ASSERT_EQ(_n750_home_config(kCard, 0, h.mode, 200, 10000, 10000, 0), 0);
    ASSERT_EQ(_n750_home_move(kCard, 0), 0);
    if (h.assertAt) {
        advanceMs(100);
        signal(0, h.assertAt, true);
    }
    ASSERT_TRUE(settle(0, 5000));
    EXPECT_EQ(command(0), h.end);
}

INSTANTIATE_TEST_SUITE_P(N750, N750HomeLogic, ::testing::ValuesIn(kHomeLogics),
                         [](const auto &info) { return std::string(info.param.name); });

// --- SD, ALM and EMG stops ----------------------------------------------------

struct StopCase {
    const char *name;
    std::function<void()> setup; // axis 0's settings
    const char *signal;
    int32_t strVel;
    int afterMs;   // looked at this long after the signal
    double travel; // how far the axis went after the signal
    double slack;  // cycles of detection and rounding
    int16_t doneAfter;
    double speedAfter;
};
void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

const StopCase kStops[] = {
    {"AlmStopsAtOnce", [] { _n750_set_alm(kCard, 0, 0, 0); }, "alm", 0, 300, 10, 12, 0, 0},
    // Decelerates in the move's own deceleration time: 10000/s over 0.3 s.
    {"AlmDecelerates", [] { _n750_set_alm(kCard, 0, 0, 1); }, "alm", 0, 400, 1500, 25, 0, 0},
    {"EmgStopsAtOnce", [] {}, "emg", 0, 300, 10, 12, 0, 0},
    {"SdDisabledDoesNothing", [] { _n750_set_sd(kCard, 0, 0, 0, 2); }, "sd", 0, 300, 3000, 12, 2, 10000},
    // Mode 2: down to a stop in the SD time, 10000/s over 0.2 s.
    {"SdSlowDownThenStop",
     [] {
         _n750_set_sd(kCard, 0, 1, 0, 2);
         _n750_set_sd_time(kCard, 0, 0.2);
     },
     "sd", 0, 300, 1000, 25, 0, 0},
    // Mode 3: down to the start speed in the SD time (1100), then on at 1000/s (100).
    {"SdSlowDownOnly",
     [] {
         _n750_set_sd(kCard, 0, 1, 0, 3);
         _n750_set_sd_time(kCard, 0, 0.2);
     },
     "sd", 1000, 300, 1200, 25, 2, 1000},
};

class N750Stop : public N750Effects, public ::testing::WithParamInterface<StopCase> {};

TEST_P(N750Stop, StopsTheMoveItsWay)
{
    const StopCase &c = GetParam();
    c.setup();
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, 400000, c.strVel, 10000, 0.1, 0.3), 0);
    advanceMs(200);
    ASSERT_EQ(done(0), 2);
    const int32_t from = command(0);
    signal(0, c.signal, true);
    advanceMs(c.afterMs);
    EXPECT_NEAR(command(0) - from, c.travel, c.slack);
    EXPECT_EQ(done(0), c.doneAfter);
    EXPECT_EQ(speed(0), c.speedAfter);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Stop, ::testing::ValuesIn(kStops),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Effects, RalmClearsALatchedAlarmOnceItsInputIsOff)
{
    signal(2, "alm", true);
    advanceMs(1);
    signal(2, "alm", false);
    advanceMs(1);
    EXPECT_TRUE(io(2) & 0x2) << "the alarm stays latched";
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, 100, 0, 1000, 0, 0), 118);
    signal(2, "alm", true);
    ASSERT_EQ(_n750_set_ralm(kCard, 2, 1), 0);
    advanceMs(1);
    EXPECT_TRUE(io(2) & 0x2) << "not while the input is on";
    signal(2, "alm", false);
    advanceMs(1);
    EXPECT_FALSE(io(2) & 0x2);
    EXPECT_EQ(_n750_start_tr_move(kCard, 2, 100, 0, 1000, 0, 0), 0);
}

// --- INP ----------------------------------------------------------------------

struct InpCase {
    const char *name;
    int16_t enable, logic;
    bool inputOn;
    bool holds; // the move's end waits
};
void PrintTo(const InpCase &c, std::ostream *os)
{
    *os << c.name;
}

const InpCase kInps[] = {
    {"DisabledEndsAtOnce", 0, 0, false, false},
    {"EnabledWaitsForTheInput", 1, 0, false, true},
    {"EnabledActiveHighSeesTheOpenInput", 1, 1, false, false},
    {"EnabledActiveHighWaitsWhileTheInputIsOn", 1, 1, true, true},
};

class N750Inp : public N750Effects, public ::testing::WithParamInterface<InpCase> {};

TEST_P(N750Inp, HoldsTheEndOfAMoveUntilInPosition)
{
    const InpCase &c = GetParam();
    ASSERT_EQ(_n750_set_inp(kCard, 1, c.enable, c.logic), 0);
    ASSERT_EQ(_n750_set_int_factor(kCard, 1, 1), 0);
    ASSERT_EQ(_n750_int_enable(kCard, 1), 0);
    signal(1, "inp", c.inputOn);
    ASSERT_EQ(_n750_start_tr_move(kCard, 1, 1000, 0, 100000, 0, 0), 0);
    advanceMs(100);
    EXPECT_EQ(command(1), 1000);
    int32_t stops = -1;
    ASSERT_EQ(_n750_get_int_count(kCard, 1, &stops), 0);
    if (!c.holds) {
        EXPECT_EQ(done(1), 0);
        EXPECT_EQ(stops, 1);
        return;
    }
    EXPECT_EQ(done(1), 3) << "at the end, not in position";
    EXPECT_EQ(stops, 0) << "no normal stop yet";
    EXPECT_EQ(_n750_start_tr_move(kCard, 1, 10, 0, 1000, 0, 0), 114);
    signal(1, "inp", !c.inputOn);
    advanceMs(1);
    EXPECT_EQ(done(1), 0);
    ASSERT_EQ(_n750_get_int_count(kCard, 1, &stops), 0);
    EXPECT_EQ(stops, 1);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Inp, ::testing::ValuesIn(kInps),
                         [](const auto &info) { return std::string(info.param.name); });

// --- latch ----------------------------------------------------------------------

struct LatchCase {
    const char *name;
    int16_t source, edge;
    const char *bench[2]; // a bench field set first ("mel", "-3000"), or nullptr
    int32_t from, to;     // the axis goes to `from`, then on to `to` at maxVel
    int32_t maxVel;
    const char *inputAtFrom; // asserted at `from`, released at `to`, or nullptr
    double expected;         // the latched feedback counter
    double afterFirst;       // what it holds after reaching `from` (NAN: not checked)
};
void PrintTo(const LatchCase &c, std::ostream *os)
{
    *os << c.name;
}

const LatchCase kLatches[] = {
    {"DiRising", 0, 0, {nullptr, nullptr}, 1000, 2000, 100000, "di", 1000, NAN},
    {"DiFalling", 0, 1, {nullptr, nullptr}, 1000, 2000, 100000, "di", 2000, 0},
    // 1000 pulses a cycle: the index at 20000 is found where it is.
    {"EzRisingAtSpeed", 1, 0, {nullptr, nullptr}, 500, 25500, 1000000, nullptr, 20000, NAN},
    {"EzFallingAtSpeed", 1, 1, {nullptr, nullptr}, 500, 25500, 1000000, nullptr, 20000, NAN},
    // ORG is on within 50 of 0: entering at -50, leaving at 50.
    {"OrgRising", 2, 0, {nullptr, nullptr}, -1000, 1000, 100000, nullptr, -50, NAN},
    {"OrgFalling", 2, 1, {nullptr, nullptr}, -1000, 1000, 100000, nullptr, 50, NAN},
    // MEL at -3000: the move into it stops there; the falling edge comes on the way out.
    {"MelRising", 3, 0, {"mel", "-3000"}, -4000, 0, 100000, nullptr, -3000, -3000},
    {"MelFalling", 3, 1, {"mel", "-3000"}, -4000, 0, 100000, nullptr, -3000, 0},
    // A source not chosen captures nothing: DI chosen while the axis passes ORG.
    {"DiChosenIgnoresOrg", 0, 0, {nullptr, nullptr}, -1000, 1000, 100000, nullptr, 0, 0},
};

class N750Latch : public N750Effects, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(N750Latch, CapturesTheFeedbackOnTheSourcesChosenEdge)
{
    const LatchCase &c = GetParam();
    if (c.bench[0])
        ctl({"set", "n750-axis", std::to_string(kCard), "1", c.bench[0], c.bench[1]});
    ASSERT_EQ(_n750_set_ltc_src(kCard, 1, c.source), 0);
    ASSERT_EQ(_n750_set_ltc_logic(kCard, 1, c.edge), 0);
    ASSERT_EQ(_n750_start_ta_move(kCard, 1, c.from, 0, c.maxVel, 0, 0), 0);
    ASSERT_TRUE(settle(1, 2000));
    if (!std::isnan(c.afterFirst)) {
        EXPECT_EQ(latched(1), c.afterFirst);
    }
    if (c.inputAtFrom) {
        signal(1, c.inputAtFrom, true);
        advanceMs(1);
        EXPECT_TRUE(io(1) & (1 << 11)) << "LTC follows the chosen source";
    }
    ASSERT_EQ(_n750_start_ta_move(kCard, 1, c.to, 0, c.maxVel, 0, 0), 0);
    ASSERT_TRUE(settle(1, 2000));
    if (c.inputAtFrom) {
        signal(1, c.inputAtFrom, false);
        advanceMs(1);
    }
    EXPECT_EQ(latched(1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Latch, ::testing::ValuesIn(kLatches),
                         [](const auto &info) { return std::string(info.param.name); });

// --- interrupt events ------------------------------------------------------------

struct EventCase {
    const char *name;
    int bit;
    std::function<void(N750Effects &)> run; // on axis 0
    int32_t count;
};
void PrintTo(const EventCase &c, std::ostream *os)
{
    *os << c.name;
}

// From 5000, mode 1 with offset 200: a search to ORG, then the offset.
void homeTwice(N750Effects &)
{
    _n750_start_tr_move(kCard, 0, 5000, 0, 1000000, 0, 0);
    _n750_home_config(kCard, 0, 1, 200, 0, 20000, 0.05);
}

const EventCase kEvents[] = {
    {"NormalStop", 0, [](N750Effects &) { _n750_start_tr_move(kCard, 0, 1000, 0, 10000, 0.05, 0.05); }, 1},
    {"NextCommandContinuedBetweenHomingStages", 1, [](N750Effects &) { _n750_home_move(kCard, 0); }, 1},
    {"AccelerationEnd", 2, [](N750Effects &) { _n750_start_tr_move(kCard, 0, 1000, 0, 10000, 0.05, 0.05); }, 1},
    {"AccelerationEndOfEachHomingStage", 2, [](N750Effects &) { _n750_home_move(kCard, 0); }, 2},
    {"DecelerationStart", 3, [](N750Effects &) { _n750_start_tr_move(kCard, 0, 1000, 0, 10000, 0.05, 0.05); }, 1},
    {"DecelerationStartOfAStop", 3,
     [](N750Effects &t) {
         _n750_tv_move(kCard, 0, 0, 10000, 0.05, 0);
         t.advanceMs(100);
         _n750_sd_stop(kCard, 0, 0.05);
     },
     1},
    {"HomeModeFinish", 4, [](N750Effects &) { _n750_home_move(kCard, 0); }, 1},
};

class N750Event : public N750Effects, public ::testing::WithParamInterface<EventCase> {};

TEST_P(N750Event, RaisesItsFactorBitWhenChosen)
{
    const EventCase &c = GetParam();
    homeTwice(*this);
    ASSERT_TRUE(settle(0, 2000));
    ASSERT_EQ(_n750_int_enable(kCard, 0), 0);
    ASSERT_EQ(_n750_set_int_factor(kCard, 0, static_cast<int16_t>(1 << c.bit)), 0);
    c.run(*this);
    ASSERT_TRUE(settle(0, 5000));
    int32_t n = -1, st = -1;
    ASSERT_EQ(_n750_get_int_count(kCard, 0, &n), 0);
    EXPECT_EQ(n, c.count);
    ASSERT_EQ(_n750_get_int_status(kCard, 0, &st), 0);
    EXPECT_EQ(st, 1 << c.bit);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Event, ::testing::ValuesIn(kEvents),
                         [](const auto &info) { return std::string(info.param.name); });

// A move of two axes stops on both: each axis interrupts with its own factors.
TEST_F(N750Effects, AMoveOfTwoAxesRaisesItsEventsOnEach)
{
    const int16_t kStopAndAccelEnd = 0x01 | 0x04; // "Normal Stop", "Acceleration End"
    for (int16_t axis : {1, 2, 3}) {
        ASSERT_EQ(_n750_int_enable(kCard, axis), 0);
        ASSERT_EQ(_n750_set_int_factor(kCard, axis, kStopAndAccelEnd), 0);
    }
    const int16_t axes[2] = {1, 2};
    ASSERT_EQ(_n750_start_tr_move_xy(kCard, axes, 1000, 500, 0, 10000, 0.05, 0.05), 0);
    ASSERT_TRUE(settle(1, 5000));
    ASSERT_TRUE(settle(2, 5000));
    for (int16_t axis : {1, 2}) {
        int32_t n = -1, st = -1;
        ASSERT_EQ(_n750_get_int_status(kCard, axis, &st), 0);
        EXPECT_EQ(st, kStopAndAccelEnd) << "axis " << axis;
        ASSERT_EQ(_n750_get_int_count(kCard, axis, &n), 0);
        EXPECT_EQ(n, 2) << "axis " << axis;
    }
    int32_t st = -1;
    ASSERT_EQ(_n750_get_int_status(kCard, 3, &st), 0);
    EXPECT_EQ(st, 0) << "an axis outside the move hears nothing";
}

// --- pulse rate ------------------------------------------------------------------

struct RateCase {
    const char *name;
    int16_t width, fast;
    double pps; // 6553500 / (4 or 64) / (width + 1)
};
void PrintTo(const RateCase &c, std::ostream *os)
{
    *os << c.name;
}

const RateCase kRates[] = {
    {"FastWidth0", 0, 1, 1638375},  // 1638.38KHz
    {"NormalWidth0", 0, 0, 102398}, // 102.40KHz
    {"NormalWidth31", 31, 0, 3200}, // 3.20KHz
    {"FastWidth31", 31, 1, 51199},  // 51.20KHz
};

class N750Rate : public N750Effects, public ::testing::WithParamInterface<RateCase> {};

TEST_P(N750Rate, PulseWidthAndFastModeCapTheOutput)
{
    const RateCase &c = GetParam();
    ASSERT_EQ(_n750_set_pls_outwidth(kCard, 2, c.width), 0);
    ASSERT_EQ(_n750_set_pls_outfastmode(kCard, 2, c.fast), 0);
    ASSERT_EQ(_n750_tv_move(kCard, 2, 0, 5000000, 0, 0), 0);
    advanceMs(10);
    EXPECT_NEAR(speed(2), c.pps, 1);
    EXPECT_NEAR(command(2), c.pps / 100, 2);
    // A line of two axes: the axis with the larger share runs at its cap.
    const int16_t xy[2] = {0, 1};
    ASSERT_EQ(_n750_set_pls_outwidth(kCard, 1, c.width), 0);
    ASSERT_EQ(_n750_set_pls_outfastmode(kCard, 1, c.fast), 0);
    ASSERT_EQ(_n750_start_tr_move_xy(kCard, xy, 300000, 400000, 0, 5000000, 0, 0), 0);
    advanceMs(10);
    EXPECT_NEAR(speed(1), c.pps, 1);
    EXPECT_NEAR(speed(0), c.pps * 0.75, 1);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Rate, ::testing::ValuesIn(kRates),
                         [](const auto &info) { return std::string(info.param.name); });

// --- ERC --------------------------------------------------------------------------

struct ErcCase {
    int16_t code;
    int us; // how long the output pulses
};
void PrintTo(const ErcCase &c, std::ostream *os)
{
    *os << "code " << c.code;
}

const ErcCase kErcs[] = {{0, 0}, {4, 128}, {8, 148}, {16, 188}, {32, 268}, {64, 428}, {128, 748}, {255, 1383}};

class N750Erc : public N750Effects, public ::testing::WithParamInterface<ErcCase> {};

TEST_P(N750Erc, PulsesForItsTimeWhenALimitStopsTheAxis)
{
    const ErcCase &c = GetParam();
    ASSERT_EQ(_n750_set_erc(kCard, 3, c.code), 0);
    ASSERT_EQ(_n750_tv_move(kCard, 3, 0, 10000, 0, 0), 0);
    advanceMs(10);
    ASSERT_FALSE(io(3) & (1 << 8));
    signal(3, "el+", true);
    advanceMs(1); // the cycle that stops the axis
    if (c.us == 0) {
        EXPECT_FALSE(io(3) & (1 << 8));
        return;
    }
    EXPECT_TRUE(io(3) & (1 << 8));
    advance(std::to_string(c.us - 1) + "us");
    EXPECT_TRUE(io(3) & (1 << 8)) << "one microsecond before the end";
    advance("1us");
    EXPECT_FALSE(io(3) & (1 << 8));
}

INSTANTIATE_TEST_SUITE_P(N750, N750Erc, ::testing::ValuesIn(kErcs),
                         [](const auto &info) { return "Code" + std::to_string(info.param.code); });

TEST_F(N750Effects, ErcPulsesWhenAHomingFinishes)
{
    ASSERT_EQ(_n750_set_erc(kCard, 0, 255), 0);
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, 1000, 0, 1000000, 0, 0), 0);
    ASSERT_TRUE(settle(0, 100));
    ASSERT_EQ(_n750_home_config(kCard, 0, 1, 0, 0, 100000, 0), 0);
    ASSERT_EQ(_n750_home_move(kCard, 0), 0);
    int16_t d = 4;
    for (int ms = 0; ms < 100 && d == 4; ++ms) {
        advanceMs(1);
        d = done(0);
    }
    EXPECT_TRUE(io(0) & (1 << 8)) << "the homing ended within the last millisecond";
    advanceMs(2);
    EXPECT_FALSE(io(0) & (1 << 8));
}

// --- feedback counter and gear ------------------------------------------------------

struct FeedbackCase {
    const char *name;
    std::function<void()> setup; // axis 0
    double feedback;             // after a move of 1000
};
void PrintTo(const FeedbackCase &c, std::ostream *os)
{
    *os << c.name;
}

const FeedbackCase kFeedbacks[] = {
    {"Default", [] {}, 1000},
    {"MoveRatio", [] { _n750_set_move_ratio(kCard, 0, 2.5); }, 2500},
    {"TwoTimes", [] { _n750_set_pls_iptmode(kCard, 0, 1, 0); }, 2000},
    {"FourTimes", [] { _n750_set_pls_iptmode(kCard, 0, 2, 0); }, 4000},
    {"FourTimesInverse", [] { _n750_set_pls_iptmode(kCard, 0, 2, 1); }, -4000},
    {"RatioAndFourTimes",
     [] {
         _n750_set_move_ratio(kCard, 0, 0.5);
         _n750_set_pls_iptmode(kCard, 0, 2, 0);
     },
     2000},
    // The card's own pulses: ratio, multiplier and direction do not apply.
    {"InternalSource",
     [] {
         _n750_set_move_ratio(kCard, 0, 2.5);
         _n750_set_pls_iptmode(kCard, 0, 2, 1);
         _n750_set_feedback_src(kCard, 0, 1);
     },
     1000},
    {"NonPositiveRatioIgnored", [] { _n750_set_move_ratio(kCard, 0, 0); }, 1000},
};

class N750Feedback : public N750Effects, public ::testing::WithParamInterface<FeedbackCase> {};

TEST_P(N750Feedback, ActsOnTheFeedbackCounter)
{
    moveTo(0, 300);
    const double before = position(0);
    GetParam().setup();
    EXPECT_EQ(position(0), before) << "a setting changes the counting, not the reading";
    ASSERT_EQ(_n750_start_tr_move(kCard, 0, 1000, 0, 100000, 0, 0), 0);
    ASSERT_TRUE(settle(0, 100));
    EXPECT_EQ(position(0) - before, GetParam().feedback);
    EXPECT_EQ(command(0), 1300) << "the command counts output pulses";
}

INSTANTIATE_TEST_SUITE_P(N750, N750Feedback, ::testing::ValuesIn(kFeedbacks),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(N750Effects, AbsoluteMovesOnTheEncoderCountThroughTheRatio)
{
    ASSERT_EQ(_n750_set_move_ratio(kCard, 1, 2), 0);
    ASSERT_EQ(_n750_set_a_move_feedback_src(kCard, 1, 1), 0);
    ASSERT_EQ(_n750_start_ta_move(kCard, 1, 1000, 0, 100000, 0, 0), 0);
    ASSERT_TRUE(settle(1, 100));
    EXPECT_EQ(position(1), 1000);
    EXPECT_EQ(command(1), 500);
}

struct GearCase {
    const char *name;
    std::function<void()> setup; // axis 2
    int32_t end;                 // after a relative move of 1000
};
void PrintTo(const GearCase &c, std::ostream *os)
{
    *os << c.name;
}

const GearCase kGears[] = {
    {"Gear", [] { _n750_set_gear(kCard, 2, 2, 1, 1); }, 2000},
    {"ElectronicCam", [] { _n750_set_electronic_cam(kCard, 2, 1, 4, 1); }, 250},
    {"TurnedOff",
     [] {
         _n750_set_gear(kCard, 2, 2, 1, 1);
         _n750_set_gear(kCard, 2, 2, 1, 0);
     },
     1000},
    {"ZeroNumeratorKeepsThePair",
     [] {
         _n750_set_electronic_cam(kCard, 2, 3, 1, 1);
         _n750_set_gear(kCard, 2, 0, 1, 1);
     },
     3000},
};

class N750Gear : public N750Effects, public ::testing::WithParamInterface<GearCase> {};

TEST_P(N750Gear, ScalesTheMotionInTheSameTime)
{
    GetParam().setup();
    // 1000 command units at 10000/s: 100 ms whatever the gear.
    ASSERT_EQ(_n750_start_tr_move(kCard, 2, 1000, 0, 10000, 0, 0), 0);
    double target = 0;
    ASSERT_EQ(_n750_get_target_pos(kCard, 2, &target), 0);
    EXPECT_EQ(target, GetParam().end);
    advanceMs(99);
    EXPECT_NE(done(2), 0);
    advanceMs(2);
    EXPECT_EQ(command(2), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(N750, N750Gear, ::testing::ValuesIn(kGears),
                         [](const auto &info) { return std::string(info.param.name); });

// --- compare -------------------------------------------------------------------------

TEST_F(N750Effects, SettingThePositionIsNoMotionForCompare)
{
    ASSERT_EQ(_n750_set_trigger_src(kCard, 0, 1, 0, 0), 0);
    ASSERT_EQ(_n750_position_cmp(kCard, 0, -2000000000, 2000000000, 1), 0);
    ASSERT_EQ(_n750_set_trigger_enable(kCard, 0, 1), 0);
    ASSERT_EQ(_n750_set_position(kCard, 1, 100000.0), 0);
    advanceMs(5);
    int32_t n = -1;
    ASSERT_EQ(_n750_get_trigger_cnt(kCard, 0, &n), 0);
    EXPECT_EQ(n, 0) << "no point passed";
    ASSERT_EQ(_n750_start_tr_move(kCard, 1, -25, 0, 100000, 0, 0), 0);
    ASSERT_TRUE(settle(1, 100));
    ASSERT_EQ(_n750_get_trigger_cnt(kCard, 0, &n), 0);
    EXPECT_EQ(n, 25);
}

} // namespace
} // namespace simtest
