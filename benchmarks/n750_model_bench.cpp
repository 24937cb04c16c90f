// Model time of the second cards per simulated millisecond: sixteen cards,
// their 64 axes running continuously at the highest pulse rate and both
// compare channels of every card counting at interval 1, against the same
// axes without compare and against cards at rest, in the same process. The
// goal is under 0.1 ms of model time per simulated millisecond.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench.h"
#include "bench_stats.h"

namespace {

constexpr int kCards = 16;
constexpr int kSimMs = 2000; // simulated per run
constexpr int kRuns = 7;

enum class Load { Rest, Moves, MovesAndCompare };

// A bench of sixteen second cards whose limits lie far out of reach.
void setup(sim::Bench &b, Load load)
{
    nlohmann::json cards = nlohmann::json::array();
    for (int c = 0; c < kCards; ++c) {
        nlohmann::json axes = nlohmann::json::array();
        for (int a = 0; a < 4; ++a)
            axes.push_back({{"pel", int64_t{1000000000000000}}, {"mel", -int64_t{1000000000000000}}});
        cards.push_back({{"card_no", c}, {"axes", axes}});
    }
    b.clockMode = sim::ClockMode::Manual;
    b.load({{"motion_cards", nlohmann::json::array()}, {"second_cards", cards}});
    b.secondOpen = true;
    for (sim::SecondCard &s : b.secondCards) {
        s.initialized = true;
        if (load == Load::Rest)
            continue;
        for (int a = 0; a < 4; ++a) {
            sim::N750Axis &x = s.motion.axes[static_cast<size_t>(a)];
            // The default fast mode at width 0: the highest rate there is.
            const double rate = x.pulseCap();
            s.motion.start(&a, 1, sim::Path::ray({x.cmd, 0, 0}, {a % 2 ? -1.0 : 1.0, 0, 0}),
                           sim::continuous(rate, rate, 0, false), 0);
        }
        if (load != Load::MovesAndCompare)
            continue;
        for (int ch = 0; ch < 2; ++ch) {
            sim::N750Compare &k = s.motion.compare[static_cast<size_t>(ch)];
            k.source = static_cast<int16_t>(ch);
            k.grid(sim::N750Compare::Count, -2000000000, 1, 4000000001LL);
            k.enable = 1;
            k.last = static_cast<int64_t>(s.motion.axes[static_cast<size_t>(ch)].feedback());
        }
    }
}

// Microseconds of model time per simulated millisecond, median of the runs.
double perSimMs(Load load)
{
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        sim::Bench b;
        setup(b, load);
        const auto t0 = std::chrono::steady_clock::now();
        for (int ms = 0; ms < kSimMs; ++ms)
            b.advanceBy(1000);
        const auto t1 = std::chrono::steady_clock::now();
        runs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kSimMs);
        if (load == Load::MovesAndCompare && b.secondCards[0].motion.compare[0].triggers < 1000000) {
            std::fprintf(stderr, "compare did not count\n");
            std::exit(1);
        }
    }
    return benchstats::stats(runs).median;
}

} // namespace

int main()
{
    const double rest = perSimMs(Load::Rest);
    const double moves = perSimMs(Load::Moves);
    const double full = perSimMs(Load::MovesAndCompare);
    std::printf("second cards: %d cards, %d axes at %.0f pulses/s, %d compare channels at interval 1\n", kCards,
                kCards * 4, sim::n750PulseRate(0, true), kCards * 2);
    std::printf("%-36s %10.2f us per simulated ms\n", "cards at rest (baseline)", rest);
    std::printf("%-36s %10.2f us per simulated ms\n", "64 axes moving", moves);
    std::printf("%-36s %10.2f us per simulated ms  (%.2fx moving only, goal < 100 us: %s)\n",
                "64 axes moving + 32 compare channels", full, full / moves, full < 100 ? "met" : "NOT met");
    return full < 100 ? 0 : 1;
}
