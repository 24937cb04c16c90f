// Twelve frm64Q panels (25 ms, engineering mode: the counters are read) and
// twelve frmDio NL-64R panels (100 ms) open on one card, their ticks run on
// their own schedule for a few seconds of wall time while the bench's
// inputs change: the UI-thread time per tick (median, p99), the share of
// wall time the UI thread is busy (ticks and the paint events after them),
// and the ratio to the same card calls made bare right after each tick in
// the same run.
//
// A card has twelve nodes: NL-64Q on nodes 1-6, NL-64R on 7-12. Each kind's
// twelve panel instances (nodes 1-12) are shown directly, so half of each
// kind's calls reach a module of the other kind and are answered with a
// status; the bare baseline makes exactly the same calls.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "bench_session.h"
#include "bench_stats.h"
#include "binding.h"
#include "cardlib_calls.h"
#include "panels/modules/dio_panel.h"
#include "panels/modules/q_panel.h"
#include "server.h"
#include "shell/main_window.h"
#include "shell/panels.h"
#include "state/app_state.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace {

using Clock = std::chrono::steady_clock;
using benchstats::Stats;
using benchstats::stats;

std::string moduleCard()
{
    std::string s = R"({"motion_cards": [{"card_no": 0, "version": 100, "slaves": [)";
    for (int n = 1; n <= 12; ++n)
        s += std::string(n > 1 ? ", " : "") + "{\"node\": " + std::to_string(n) + ", \"kind\": \"" +
             (n <= 6 ? "NL-64Q\", \"wired_to\": " + std::to_string(n) : std::string("NL-64R\"")) + "}";
    return s + "]}]}";
}

// What one tick of each panel asks the card, without showing anything.
void counterCalls(int16_t node)
{
    int32_t a = 0, b = 0;
    cardlib::_RVK_01_pdo_Tx_error(0, node, 0, &a, 0);
    cardlib::_RVK_01_pdo_Rx_error(0, node, 0, &a, &b, 0);
    cardlib::_RVK_01_pdo_Channel_error(0, node, 0, &a, &b, 0);
    cardlib::_RVK_01_Tx_error(0, &a, &b, 0);
    cardlib::_RVK_01_Rx_error(0, node, 0, &a, &b, 0);
    cardlib::_RVK_01_slave_error(0, node, 0, &a);
}

void q64Calls(int16_t node)
{
    int16_t w = 0;
    for (int16_t p = 0; p < 2; ++p)
        cardlib::_RVK_01_get_nl_input_value(0, node, 0, p, &w);
    counterCalls(node);
}

void dioCalls(int16_t node)
{
    counterCalls(node);
    int32_t v = 0, type = 0, id = 0;
    cardlib::_RVK_01_get_position(0, node, 0, &v);
    cardlib::_RVK_01_get_servo_command(0, node, 0, &v);
    cardlib::_RVK_01_get_devicetype(0, node, 0, &type, &id);
    if (type != 0x08110191)
        return;
    int16_t w = 0;
    for (int16_t p = 0; p < 4; ++p)
        cardlib::_RVK_01_get_nl_input_value(0, node, 0, p, &w);
}

struct Run {
    PairedTimes q64, dio;
    double eventsUs = 0, wallUs = 0;
};

using Tick = std::function<void(int16_t)>;

// Runs the 25 ms schedule for `slotCount` slots: every slot the twelve 25 ms
// ticks, every fourth also the twelve 100 ms ticks, then the events they
// caused (paints); each panel tick is followed by the same card calls made
// bare, so that both meet the same machine load. Every 100 ms the bench's
// inputs change.
Run schedule(int slotCount, sim::Server &server, const Tick &q64, const Tick &dio)
{
    Run r;
    const auto start = Clock::now();
    for (int s = 0; s < slotCount; ++s) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(25 * s));
        if (s % 4 == 0) {
            std::string out;
            const std::string word = std::to_string((s / 4) & 0xFF);
            for (int n = 7; n <= 12; ++n)
                server.control({"set", "slave", "0", std::to_string(n), "input", "0", word}, out);
            for (int n = 1; n <= 6; ++n)
                server.control({"set", "slave", "0", std::to_string(n), "input", "1", word}, out);
        }
        for (int16_t n = 1; n <= 12; ++n)
            r.q64.measure([&] { q64(n); }, [n] { q64Calls(n); });
        if (s % 4 == 0)
            for (int16_t n = 1; n <= 12; ++n)
                r.dio.measure([&] { dio(n); }, [n] { dioCalls(n); });
        auto events = Clock::now();
        QCoreApplication::processEvents();
        r.eventsUs += usSince(events);
    }
    r.wallUs = usSince(start);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSession bench(moduleCard());
    if (!bench.ok())
        return 1;
    sim::Server &server = bench.server();

    shell::MainWindow *w = scannedMainWindow();
    state::AppState &s = state::app();
    s.EngineeringMode = state::kTrue;
    s.CurrentCardNo = 0;
    s.CurrentCardVersion = 100; // a K card: frmDio reads every counter too
    std::vector<panels::modules::QPanel *> q64;
    std::vector<panels::modules::DioPanel *> dio;
    for (int node = 1; node <= 12; ++node) {
        s.CurrentNodeId = static_cast<int16_t>(node);
        auto *q = static_cast<panels::modules::QPanel *>(shell::panels().form("frm64Q", 0, node - 1));
        q->show();
        q->timer1()->setEnabled(false); // the schedule runs the ticks itself
        q64.push_back(q);
        s.PanelIoSetup = {64, 0, 64, 0};
        auto *d = static_cast<panels::modules::DioPanel *>(shell::panels().form("frmDio", 0, node - 1));
        d->show();
        d->timer1()->setEnabled(false);
        d->timer2()->setEnabled(false);
        dio.push_back(d);
        // The NL-64Q's outputs feed its inputs.
        cardlib::_RVK_01_set_nl_output_active(0, static_cast<int16_t>(node), 0, 1);
    }
    QCoreApplication::processEvents();

    const int slotCount = 160; // 4 s
    const Run result = schedule(
        slotCount, server, [&](int16_t n) { q64[static_cast<size_t>(n - 1)]->timer1()->fire(); },
        [&](int16_t n) { dio[static_cast<size_t>(n - 1)]->timer1()->fire(); });
    // The UI thread's busy time: the panel ticks and the events after them.
    const double shownBusyUs = result.q64.shownTotalUs() + result.dio.shownTotalUs() + result.eventsUs;
    const double bareBusyUs = result.q64.bareTotalUs() + result.dio.bareTotalUs();

    auto report = [](const char *what, const std::vector<double> &p, const std::vector<double> &b) {
        const Stats a = stats(p), c = stats(b);
        std::printf("%s: UI-thread time per tick median %.3f ms, p99 %.3f ms (goal p99 < 5 ms); bare calls "
                    "median %.3f ms, p99 %.3f ms; ratio %.2fx median, %.2fx p99 (goal <= 1.5x)\n",
                    what, a.median / 1000, a.p99 / 1000, c.median / 1000, c.p99 / 1000, a.median / c.median,
                    a.p99 / c.p99);
    };
    std::printf("12 frm64Q (25 ms, engineering mode) and 12 frmDio NL-64R (100 ms) on one card, %d slots of 25 ms\n",
                slotCount);
    report("frm64Q tick", result.q64.shown(), result.q64.bare());
    report("frmDio tick", result.dio.shown(), result.dio.bare());
    std::printf("UI thread busy with the panels %.1f %% of wall time (goal < 15 %%); the bare calls alone would "
                "take %.1f %%\n",
                100 * shownBusyUs / result.wallUs, 100 * bareBusyUs / result.wallUs);
    delete w;
    server.stop();
    return 0;
}
