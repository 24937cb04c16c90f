// One frm4AI panel with all four channels ticked at 1000 ms per column
// (4000 samples per channel and trend) against the bench, its Timer1 ticks
// run on their own 5 ms schedule for a few seconds of wall time: the
// UI-thread time per tick (the tick and the paint events after it), as
// mean, median and 99th percentile, for all ticks and for the redraw ticks
// (every 15th) alone; and the same card calls made bare right after each
// tick, as the baseline of what the bench itself costs.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

#include "bench_session.h"
#include "bench_stats.h"
#include "cardlib_calls.h"
#include "panels/modules/ai_panel.h"
#include "server.h"
#include "shell/main_window.h"
#include "shell/panels.h"
#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/form_timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double us(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// A K01 card with the NL-4AI on node 7, four live sines of different
// frequencies and amplitudes on its channels.
const char kBench[] = R"({"motion_cards": [{"card_no": 0, "version": 100, "slaves": [
    {"node": 7, "kind": "NL-4AI", "channels": [
        {"signal": "sine", "amplitude": 9, "frequency": 1},
        {"signal": "sine", "amplitude": 5, "frequency": 2},
        {"signal": "sine", "amplitude": 3, "frequency": 0.5, "noise": 0.05},
        {"signal": "square", "amplitude": 4, "frequency": 1}]}]}]})";

// What one tick asks the card, without showing anything.
void bareCalls()
{
    int16_t v = 0;
    for (int16_t ch = 0; ch < 4; ++ch)
        cardlib::_RVK_01_get_4ai_data(0, 7, 0, ch, &v);
    for (int16_t ch = 0; ch < 4; ++ch)
        cardlib::_RVK_01_get_4ai_input_range(0, 7, 0, ch, &v);
}

struct Summary {
    double mean, median, p99, max;
};

Summary summarise(std::vector<double> v)
{
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    const benchstats::Stats s = benchstats::stats(v);
    return {mean, s.median, s.p99, *std::max_element(v.begin(), v.end())};
}

void report(const char *what, const std::vector<double> &v)
{
    const Summary s = summarise(v);
    std::printf("%-28s n=%5zu  mean %.3f ms  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, v.size(), s.mean / 1000,
                s.median / 1000, s.p99 / 1000, s.max / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSession bench(kBench);
    if (!bench.ok())
        return 1;

    shell::MainWindow *w = scannedMainWindow();
    state::AppState &s = state::app();
    s.CurrentCardNo = 0;
    s.CurrentNodeId = 7;
    s.CurrentCardVersion = 100;
    auto *p = static_cast<panels::modules::AiPanel *>(shell::panels().form("frm4AI", 0, 6));
    p->show();
    p->timer1()->setEnabled(false); // the schedule runs the ticks itself
    p->ctl<QCheckBox>("chkTotal")->setChecked(true);
    auto *columnUp = p->ctl<QPushButton>("btnColumn_0");
    while (columnUp->isEnabled())
        columnUp->click();
    QCoreApplication::processEvents();
    if (p->sampleCount() != 4000) {
        std::fprintf(stderr, "the trend holds %d samples, not 4000\n", p->sampleCount());
        return 1;
    }

    const int tickCount = argc > 1 ? std::atoi(argv[1]) : 2400; // 12 s of 5 ms ticks
    std::vector<double> all, redraw, plain, bare;
    all.reserve(static_cast<size_t>(tickCount));
    const auto start = Clock::now();
    for (int k = 0; k < tickCount; ++k) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(5 * k));
        const auto t0 = Clock::now();
        p->timer1()->fire();
        QCoreApplication::processEvents();
        const double d = us(t0);
        all.push_back(d);
        (k % 15 == 0 ? redraw : plain).push_back(d);
        const auto t1 = Clock::now();
        bareCalls();
        bare.push_back(us(t1));
    }
    const double wall = us(start);

    std::printf("frm4AI, 4 channels ticked, 1000 ms per column (N = 4000), %d ticks of 5 ms against cardsim\n",
                tickCount);
    report("UI-thread time per tick", all);
    report("  redraw ticks (every 15th)", redraw);
    report("  other ticks", plain);
    report("bare card calls per tick", bare);
    const Summary a = summarise(all), b = summarise(bare);
    std::printf("goals: mean < 1 ms: %s (%.3f ms); p99 < 5 ms: %s (%.3f ms); ratio to the bare calls %.2fx mean\n",
                a.mean < 1000 ? "met" : "MISSED", a.mean / 1000, a.p99 < 5000 ? "met" : "MISSED", a.p99 / 1000,
                a.mean / b.mean);
    // What the panel adds to its card calls: the tick less the same calls made bare.
    std::vector<double> redrawBare, plainBare;
    for (size_t k = 0; k < bare.size(); ++k)
        (k % 15 == 0 ? redrawBare : plainBare).push_back(bare[k]);
    auto mean = [](const std::vector<double> &v) {
        return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    };
    std::printf("panel's own time per tick (tick less bare calls, means): all %.3f ms, redraw ticks %.3f ms, "
                "other ticks %.3f ms\n",
                (a.mean - b.mean) / 1000, (mean(redraw) - mean(redrawBare)) / 1000,
                (mean(plain) - mean(plainBare)) / 1000);
    std::printf("UI thread busy with the panel %.1f %% of wall time\n",
                100 * std::accumulate(all.begin(), all.end(), 0.0) / wall);
    delete w;
    bench.server().stop();
    return 0;
}
