// Sixteen second cards, each with its main display open and all four axes
// moving: the UI-thread time of one display's 100 ms Timer1 tick (and of a
// round of all sixteen), median and p99 over 500 rounds, against a baseline
// of the same card calls without widgets; then the model's time per
// simulated millisecond with the 64 axes moving, against an idle bench.
#include <QApplication>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "bench.h"
#include "bench_session.h"
#include "bench_stats.h"
#include "binding.h"
#include "cardlib_calls.h"
#include "panels/secondcard/n750_display.h"
#include "server.h"
#include "shell/main_window.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchstats::Stats;
using benchstats::stats;

// Elapsed time comes from the steady clock as fractional microseconds, so a change of the system
// time cannot bend a sample and short steps are not rounded to zero.
double us(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// Feeds both halves of the benchmark: the served bench in main and the in-process one in
// modelStep. The manual clock matters to the first, where simulated time is moved by the "advance"
// command between rounds.
std::string sixteenCards()
{
    std::string s = R"({"second_cards": [)";
    for (int c = 0; c < 16; ++c)
        s += std::string(c ? ", " : "") + "{\"card_no\": " + std::to_string(c) + ", \"version\": 300}";
    return s + R"(], "clock": {"mode": "manual"}})";
}

// What one display's tick asks the card, without showing anything.
void tickCalls(int16_t card)
{
    // Seven calls on each of four axes make 28 per card. The list has to stay in step with what
    // the display's tick really asks, or the printed ratio compares different work.
    for (int16_t axis = 0; axis < 4; ++axis) {
        uint16_t io = 0;
        int32_t cmd = 0;
        int16_t err = 0, done = 0;
        double pos = 0, target = 0, speed = 0;
        cardlib::_n750_get_io_status(card, axis, &io);
        cardlib::_n750_get_command(card, axis, &cmd);
        cardlib::_n750_get_position(card, axis, &pos);
        cardlib::_n750_get_error_counter(card, axis, &err);
        cardlib::_n750_get_target_pos(card, axis, &target);
        cardlib::_n750_get_current_speed(card, axis, &speed);
        cardlib::_n750_motion_done(card, axis, &done);
    }
}

// Model time per simulated millisecond, in microseconds, over `ms` steps.
Stats modelStep(bool moving, int ms)
{
    // Each call builds its own bench in this process, with no server or card library between, so
    // the moving and the idle run start from the same state.
    sim::Bench b;
    b.load(nlohmann::json::parse(sixteenCards()));
    // No library call opens or initializes the cards here, so these flags are set by hand before
    // the motion starts.
    b.secondOpen = true;
    for (sim::SecondCard &c : b.secondCards) {
        c.initialized = true;
        if (!moving)
            continue;
        for (int axis = 0; axis < 4; ++axis) {
            // Axes 0 and 2 run in the positive direction, 1 and 3 in the negative. Their speeds
            // are 20000, 21000, 22000 and 23000, and the last argument below is true for axes 2
            // and 3 only, so the load mixes several kinds of move.
            const sim::Point3 start{}, dir{axis % 2 ? -1.0 : 1.0, 0, 0};
            c.motion.start(&axis, 1, sim::Path::ray(start, dir),
                           sim::continuous(0, 20000 + axis * 1000, 0.2, axis > 1));
        }
    }
    std::vector<double> t;
    // Every step is timed separately, not the loop as a whole, because the 99th percentile needs
    // single samples. The step is given in microseconds: 1000 is one simulated millisecond.
    for (int i = 0; i < ms; ++i) {
        auto t0 = Clock::now();
        b.advanceBy(1000);
        t.push_back(us(t0));
    }
    return stats(t);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSession bench(sixteenCards());
    if (!bench.ok())
        return 1;
    sim::Server &server = bench.server();
    std::string out;

    auto *w = new shell::MainWindow;
    w->show();
    // The search has to come before the lookups below, which expect one tree entry for each card.
    w->searchCard();
    std::vector<panels::secondcard::N750Display *> displays;
    for (int card = 0; card < 16; ++card) {
        // The exact match keeps card 1 from also finding cards 10 to 15, and the recursive flag
        // reaches entries below the top level.
        const auto found =
            w->tree()->findItems("N750 CardID " + QString::number(card), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            std::fprintf(stderr, "no tree entry for second card %d\n", card);
            return 1;
        }
        // The click comes first and form() then fetches the display by card number. The cast is
        // unchecked and relies on that form name giving an N750Display.
        w->nodeClick(found.first());
        auto *d = static_cast<panels::secondcard::N750Display *>(shell::panels().form("frm_N750_Maindisplay", card));
        d->timer1()->setEnabled(false); // the benchmark runs the ticks itself
        displays.push_back(d);
        // The four speeds run from 20000 to 23000 and the last argument alternates 0, 1, 0, 1. The
        // moves are continuous, so the axes should still be moving in the last round.
        for (int16_t axis = 0; axis < 4; ++axis)
            cardlib::_n750_tv_move(static_cast<int16_t>(card), axis, 0, 20000 + axis * 1000, 0.2, axis % 2);
    }

    const int rounds = 500;
    // All three hold microseconds. After 500 rounds tick has 8000 samples, one for each display
    // and round, while round and baseline have 500 each.
    std::vector<double> tick, round, baseline;
    for (int r = 0; r < rounds; ++r) {
        // Time is advanced outside the measured stretch, so that the ticks meet changed positions
        // without paying for the model step.
        server.control({"advance", "1ms"}, out);
        auto t0 = Clock::now();
        for (auto *d : displays) {
            auto t1 = Clock::now();
            d->timer1()->fire();
            tick.push_back(us(t1));
        }
        round.push_back(us(t0));
        auto t2 = Clock::now();
        for (int16_t card = 0; card < 16; ++card)
            tickCalls(card);
        // One sample is the mean over the sixteen cards: 1600 us for the loop counts as 100 us.
        // Averaging flattens outliers, so the baseline's p99 is not directly comparable with the
        // p99 of single ticks; the printed ratio uses medians.
        baseline.push_back(us(t2) / 16);
        // Paints and other events queued by the ticks are handled here, after both clocks have
        // been read. They do not count in the figures and do not pile up from round to round.
        QCoreApplication::processEvents();
    }
    const Stats a = stats(tick), all = stats(round), b = stats(baseline);
    std::printf("one Timer1 tick of a second-card display, 16 open, 64 axes moving (%d rounds): median %.3f ms, "
                "p99 %.3f ms (goal: median < 10 ms)\n",
                rounds, a.median / 1000, a.p99 / 1000);
    std::printf("  all sixteen ticks: median %.2f ms, p99 %.2f ms\n", all.median / 1000, all.p99 / 1000);
    std::printf("  baseline, one card's tick calls without widgets: median %.3f ms, p99 %.3f ms; ratio %.2fx median\n",
                b.median / 1000, b.p99 / 1000, a.median / b.median);
    // The window goes while the application and the server still exist, and both window and server
    // are finished before the model is timed, so they do not compete with it.
    delete w;
    server.stop();

    // Each run covers 20000 steps, or 20 simulated seconds. The statistics are in microseconds,
    // hence the division by 1000 when printing.
    const Stats moving = modelStep(true, 20000), idle = modelStep(false, 20000);
    std::printf("model time per simulated ms, 64 axes moving: median %.4f ms, p99 %.4f ms (goal: < 0.1 ms)\n",
                moving.median / 1000, moving.p99 / 1000);
    std::printf("  baseline, the same bench at rest: median %.4f ms, p99 %.4f ms\n", idle.median / 1000,
                idle.p99 / 1000);
    return 0;
}
