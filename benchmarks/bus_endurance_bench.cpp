// The bus endurance test's motion step on a full bench, 32 cards of twelve
// T2 drives: how long one step-2 tick blocks the UI thread (median and p99
// over 20 ticks), against the same card calls made bare in the same run.
#include <QApplication>
#include <QCheckBox>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_session.h"
#include "bench_stats.h"
#include "binding.h"
#include "cardlib_calls.h"
#include "server.h"
#include "shell/bus_endurance.h"
#include "shell/main_window.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Builds the JSON for cards 0..31 with nodes 1..12 each, 384 drives in all. The separator goes
// before every element but the first, so neither list ends in a comma.
std::string fullBench()
{
    std::string s = R"({"motion_cards": [)";
    for (int c = 0; c < 32; ++c) {
        s += std::string(c ? ", " : "") + "{\"card_no\": " + std::to_string(c) + ", \"version\": 100, \"slaves\": [";
        for (int n = 1; n <= 12; ++n)
            s += std::string(n > 1 ? ", " : "") + "{\"node\": " + std::to_string(n) + ", \"kind\": \"T2\"}";
        s += "]}";
    }
    return s + "]}";
}

// What step 2 asks of one drive, without the test around it.
void bareMotion()
{
    // One enable and 51 moves make 52 calls per drive, 19,968 over the 384 drives. The summary
    // printed by main repeats this as 32 * 12 * 52, so the two must change together.
    for (int16_t card = 0; card < 32; ++card)
        for (int16_t node = 1; node <= 12; ++node) {
            cardlib::_RVK_01_ipo_set_svon(card, node, 0, 1);
            for (int i = 0; i < 51; ++i)
                cardlib::_RVK_01_start_tr_move(card, node, 0, 200, 0, 10000, 0.1, 0.1);
        }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSession bench(fullBench());
    std::string out;
    // The manual clock is set only on a session that came up; from then on the loop below moves
    // simulated time itself with "advance".
    if (!bench.ok() || bench.server().control({"clock", "manual"}, out) != 0)
        return 1;
    sim::Server &server = bench.server();

    auto *w = new shell::MainWindow;
    w->searchCard();
    w->scanSlave();
    w->testFrame()->findChild<QCheckBox *>("ck_tetsbus")->setChecked(true);
    shell::BusEndurance &test = w->endurance();

    const int ticks = 20;
    std::vector<double> stepTwo, bare;
    // The guard ends the loop if step 2 comes up too rarely; the size check after the loop then
    // turns the short run into an error.
    for (int guard = 0; static_cast<int>(stepTwo.size()) < ticks && guard < 100000; ++guard) {
        if (!test.running()) {
            std::fprintf(stderr, "the test stopped after %d failures\n", test.failures());
            return 1;
        }
        // The step is read before the tick, which may change it. Each timed tick is followed at
        // once by its bare twin, so both lists stay equally long and see similar machine load.
        if (test.step() == 2) {
            auto t0 = Clock::now();
            w->timer3()->fire();
            stepTwo.push_back(ms(t0));
            auto t1 = Clock::now();
            bareMotion();
            bare.push_back(ms(t1));
            continue;
        }
        w->timer3()->fire();
        // Looked at after the tick, so simulated time jumps five seconds for each untimed tick
        // that leaves the test in step 3.
        if (test.step() == 3)
            server.control({"advance", "5s"}, out); // the queued moves run out
    }
    if (static_cast<int>(stepTwo.size()) < ticks) {
        std::fprintf(stderr, "only %zu motion ticks\n", stepTwo.size());
        return 1;
    }
    // With 20 samples the median is sorted index 10 and the p99 is index 20 * 99 / 100 = 19, which
    // is the slowest tick.
    const benchstats::Stats a = benchstats::stats(stepTwo), b = benchstats::stats(bare);
    std::printf("bus endurance test, one motion tick on 32 cards x 12 T2 drives (%d ticks, %d card calls each): "
                "median %.1f ms, p99 %.1f ms (goal: < 500 ms)\n",
                ticks, 32 * 12 * 52, a.median, a.p99);
    std::printf("  baseline, the same card calls made bare: median %.1f ms, p99 %.1f ms; ratio %.2fx median, "
                "%.2fx p99 (goal: <= 1.3x)\n",
                b.median, b.p99, a.median / b.median, a.p99 / b.p99);
    delete w;
    server.stop();
    return 0;
}
