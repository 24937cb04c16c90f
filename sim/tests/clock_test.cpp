// The clock: a manual clock replays a run exactly, a stepped clock lets a
// wait loop finish without any other thread, and neither moves by itself.
#include <set>
#include <tuple>

#include "bench_fixture.h"

namespace simtest {
namespace {

// One sample of a move: model time, motion_done of both axes, positions.
using Sample = std::tuple<int64_t, int16_t, int16_t, int64_t, int64_t>;

class ClockTest : public BenchTest {
  protected:
    int64_t position(int seq, int node, int slot)
    {
        auto j = nlohmann::json::parse(ctl({"show"}));
        for (const auto &s : j["motion_cards"][static_cast<size_t>(seq)]["slaves"])
            if (s["node"] == node)
                return s["axes"][static_cast<size_t>(slot)]["pos"].get<int64_t>();
        ADD_FAILURE() << "no node " << node;
        return 0;
    }

    // A move on each card (their task times differ), sampled every 7 ms.
    std::vector<Sample> runMoves()
    {
        bootAll();
        EXPECT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
        EXPECT_EQ(_RVK_01_ipo_set_svon(1, 12, 0, 1), 0);
        EXPECT_EQ(_RVK_01_start_tr_move(0, 1, 0, 20000, 100, 100000, 0.05, 0.08), 0);
        EXPECT_EQ(_RVK_01_start_tr_move(1, 12, 0, -7000, 0, 40000, 0.1, 0.1), 0);
        std::vector<Sample> samples;
        for (int i = 0; i < 60; ++i) {
            int16_t a = -1, b = -1;
            EXPECT_EQ(_RVK_01_motion_done(0, 1, 0, &a), 0);
            EXPECT_EQ(_RVK_01_motion_done(1, 12, 0, &b), 0);
            samples.emplace_back(modelTime(), a, b, position(0, 1, 0), position(1, 12, 0));
            ctl({"advance", "7ms"});
        }
        return samples;
    }
};

TEST_F(ClockTest, ManualClockReplaysARunExactly)
{
    std::vector<Sample> first = runMoves();
    // A new daemon, the same bench: another process's worth of real time later.
    startServer(smallBench());
    std::vector<Sample> second = runMoves();
    EXPECT_EQ(first, second);

    // The run is a real move: it accelerates, cruises, decelerates and stops
    // on its target, and the model time is only what was advanced.
    std::set<int16_t> states;
    for (const Sample &s : first)
        states.insert(std::get<1>(s));
    EXPECT_EQ(states, (std::set<int16_t>{0, 1, 2, 3, 5})); // 5: queued, before the first cycle
    EXPECT_EQ(std::get<0>(first.back()), 59 * 7000);
    EXPECT_EQ(std::get<1>(first.back()), 0);
    EXPECT_EQ(std::get<3>(first.back()), 20000);
    EXPECT_EQ(std::get<4>(first.back()), -7000);
}

TEST_F(ClockTest, ManualClockStandsStillBetweenAdvances)
{
    bootAll();
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 1000, 0, 1000, 0.1, 0.1), 0);
    int16_t done = -1;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(_RVK_01_motion_done(0, 1, 0, &done), 0);
    EXPECT_EQ(done, 5) << "still queued: no bus cycle ran";
    EXPECT_EQ(modelTime(), 0);
    EXPECT_EQ(position(0, 1, 0), 0);
}

TEST_F(ClockTest, SteppedClockLetsAWaitLoopFinish)
{
    bootAll();
    ctl({"clock", "stepped", "1ms"});
    int64_t start = modelTime();
    ASSERT_EQ(_RVK_01_ipo_set_svon(0, 1, 0, 1), 0);
    ASSERT_EQ(_RVK_01_start_tr_move(0, 1, 0, 5000, 0, 50000, 0.02, 0.02), 0);
    int calls = 2;
    int16_t done = -1;
    // What an application's wait loop does: poll until the axis stops.
    while (done != 0 && calls < 100000) {
        ASSERT_EQ(_RVK_01_motion_done(0, 1, 0, &done), 0);
        ++calls;
    }
    EXPECT_EQ(done, 0);
    EXPECT_GT(calls, 50) << "the move takes many cycles";
    EXPECT_LT(calls, 1000);
    EXPECT_EQ(modelTime() - start, calls * 1000) << "one quantum per routine call";
    EXPECT_EQ(position(0, 1, 0), 5000);
}

TEST_F(ClockTest, AdvanceRefusesWhatIsNoDuration)
{
    const std::vector<std::string> bad = {"nan", "inf", "-1ms", "1e30s", "2e9", "10 parsecs", "", "ms"};
    std::string out;
    for (const std::string &d : bad) {
        EXPECT_NE(ctlRc({"advance", d}, out), 0) << d;
        EXPECT_NE(ctlRc({"clock", "stepped", d}, out), 0) << d;
    }
    for (const char *q : {"-5", "100000000000000", "\"x\""})
        EXPECT_NE(ctlRc({"load-json", std::string(R"({"clock": {"mode": "stepped", "quantum_us": )") + q + "}}"}, out),
                  0)
            << q;
    int16_t count = 0;
    ASSERT_EQ(_RVK_01_open(&count), 0);
    EXPECT_EQ(count, 2) << "a refused bench leaves the old one";
    EXPECT_EQ(modelTime(), 0) << "and its clock: still manual, not stepped";
    ctl({"clock", "real"});
    EXPECT_NE(ctlRc({"advance", "1ms"}, out), 0) << "a real-time clock is not advanced by hand";
    EXPECT_NE(out.find("clock manual"), std::string::npos) << out;
}

} // namespace
} // namespace simtest
