// Twelve single-axis panels open on a card of twelve moving drives: the
// UI-thread time of one round of their 100 ms polls, median and p99 over
// 1000 rounds, against a baseline of the same card calls made without any
// widgets in the same run.
#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_session.h"
#include "bench_stats.h"
#include "binding.h"
#include "cardlib_calls.h"
#include "panels/servo/servo_panel.h"
#include "server.h"
#include "shell/main_window.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace {

using benchstats::Stats;
using benchstats::stats;

// One card with nodes 1 to 12, all of the same kind, so that every panel has the same work to do.
std::string twelveDrives()
{
    std::string s = R"({"motion_cards": [{"card_no": 0, "version": 100, "slaves": [)";
    for (int n = 1; n <= 12; ++n)
        s += std::string(n > 1 ? ", " : "") + "{\"node\": " + std::to_string(n) + ", \"kind\": \"T2\"}";
    return s + "]}]}";
}

// What one panel's poll asks the card, without showing anything.
void pollCalls(int16_t node)
{
    // The results are overwritten from call to call and thrown away; only the time of the calls
    // counts. There are 18 calls for a node, 216 for a round of twelve. When the panel's poll
    // gains or loses a call, this list has to follow or the ratio loses its meaning.
    int16_t s16 = 0, a = 0, b = 0;
    int32_t s32 = 0;
    uint8_t reply[8];
    cardlib::_RVK_01_get_motion_error_code(0, node, 0, &s16);
    cardlib::_RVK_01_get_motion_error_cnt(0, node, 0, &s32);
    cardlib::_RVK_01_get_target_pos(0, node, 0, &s32);
    cardlib::_RVK_01_get_servo_command(0, node, 0, &s32);
    cardlib::_RVK_01_get_monitor(0, node, 0, &s32);
    cardlib::_RVK_01_get_servo_DI(0, node, 0, &s32);
    cardlib::_RVK_01_get_servo_DO(0, node, 0, &s32);
    cardlib::_RVK_01_get_alm_code(0, node, 0, &s16);
    cardlib::_RVK_01_get_soft_limit_status(0, node, 0, &a, &b);
    cardlib::_RVK_01_get_buffer_length(0, node, 0, &s16);
    cardlib::_RVK_01_motion_status(0, node, 0, &s32);
    cardlib::_RVK_01_get_ctrw(0, node, 0, &s16);
    cardlib::_RVK_01_get_command(0, node, 0, &s32);
    cardlib::_RVK_01_get_position(0, node, 0, &s32);
    cardlib::_RVK_01_get_current_speed(0, node, 0, &s32);
    cardlib::_RVK_01_get_torque(0, node, 0, &s16);
    // This call takes the card number but no node, so all twelve panels ask the same question of
    // the card.
    cardlib::_RVK_01_get_canopen_ret(0, &s16, reply);
    cardlib::_RVK_01_motion_done(0, node, 0, &s16);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSession bench(twelveDrives());
    if (!bench.ok())
        return 1;
    sim::Server &server = bench.server();

    auto *w = new shell::MainWindow;
    w->show();
    w->searchCard();
    // The slaves are scanned after the card search, and the drive entries looked up below must be
    // in the tree by then.
    w->scanSlave();
    std::vector<panels::servo::ServoPanel *> panels;
    for (int node = 1; node <= 12; ++node) {
        // The text must equal the tree's entry to the letter. Exact matching also keeps node 1
        // from finding nodes 10 to 12.
        const QString entry = "K01/K02/L01/L02/W02 Servo T2 Slave: 0 , " + QString::number(node);
        const auto found = w->tree()->findItems(entry, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            std::fprintf(stderr, "no tree entry %s\n", qPrintable(entry));
            return 1;
        }
        w->nodeClick(found.first());
        // Panel instances count from zero while nodes count from one: node 12 has instance 11.
        auto *p = static_cast<panels::servo::ServoPanel *>(shell::panels().form("frmServo", 0, node - 1));
        p->timer1()->setEnabled(false); // the benchmark runs the polls itself
        panels.push_back(p);
    }
    // The main window's own timer is stopped as well, so that processEvents in the loop below does
    // not run it between the measured rounds.
    w->timer1()->setEnabled(false);
    // Every drive moves on and on while the panels poll it.
    for (int16_t node = 1; node <= 12; ++node) {
        // Each drive is switched on before its move is commanded. The speeds differ by node, from
        // 21000 for node 1 to 32000 for node 12.
        cardlib::_RVK_01_ipo_set_svon(0, node, 0, 1);
        cardlib::_RVK_01_tv_move(0, node, 0, 0, 20000 + node * 1000, 0.2, 0);
    }

    const int rounds = 1000;
    PairedTimes times;
    for (int r = 0; r < rounds; ++r) {
        // The polls and the bare calls are measured in turn within each round, so that a change in
        // machine load touches both series alike. One sample covers all twelve panels, so the
        // printed times are for a round, not for one panel.
        times.measure(
            [&] {
                for (auto *p : panels)
                    p->timer1()->fire();
            },
            [] {
                for (int16_t node = 1; node <= 12; ++node)
                    pollCalls(node);
            });
        // Repaints caused by the polls are handled outside the measurement, so the figures cover
        // the polls themselves and not the painting that follows.
        QCoreApplication::processEvents();
    }
    // With 1000 samples, the p99 rests on about the ten slowest rounds. The p99 ratio divides two
    // separate percentiles; it is not a percentile of the ratios of single rounds.
    const Stats a = stats(times.shown()), b = stats(times.bare());
    std::printf("one poll round of twelve single-axis panels (%d rounds): median %.2f ms, p99 %.2f ms "
                "(goal: both < 5 ms)\n",
                rounds, a.median / 1000, a.p99 / 1000);
    std::printf("  baseline, the same card calls without widgets: median %.2f ms, p99 %.2f ms; "
                "ratio %.2fx median, %.2fx p99\n",
                b.median / 1000, b.p99 / 1000, a.median / b.median, a.p99 / b.p99);
    delete w;
    server.stop();
    return 0;
}
