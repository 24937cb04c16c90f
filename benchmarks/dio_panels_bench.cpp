// The three panels of sixteen J904 cards open (48 windows), every card's
// interrupt inputs 0..3 enabled on any change and toggling at 100 Hz. For
// ten seconds the main and handwheel panels poll on their own timers while
// this program runs the interrupt panels' 10 ms ticks itself, timing each,
// and after each the same digital-I/O calls made bare (no widgets). Reports
// the share of wall time the UI thread was busy, the median and p99 of one
// interrupt tick, and its ratio to the bare calls.
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "bench_session.h"
#include "bench_stats.h"
#include "binding.h"
#include "cardlib_calls.h"
#include "panels/dio/tallix_interrupt_panel.h"
#include "panels/dio/tallix_panel.h"
#include "server.h"
#include "shell/main_window.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCards = 16;

double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

std::string sixteenCards()
{
    std::string s = R"({"motion_cards": [], "second_cards": [], "dio_cards": [)";
    for (int i = 0; i < kCards; ++i)
        s += std::string(i ? ", " : "") + "{\"instance\": " + std::to_string(i) +
             ", \"card_no\": " + std::to_string(i) + "}";
    return s + "]}";
}

// What one interrupt panel's tick asks the card, without showing anything.
void bareTick(uint8_t card)
{
    uint16_t status = 0, enable = 0, factor = 0, count = 0;
    cardlib::_TALLIX_get_int_status(card, &status);
    cardlib::_TALLIX_get_int_io_control(card, &enable);
    cardlib::_TALLIX_get_int_factor(card, &factor);
    for (uint16_t i = 0; i < 4; ++i)
        cardlib::_TALLIX_get_input_trigger_count(card, i, &count);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BenchSession bench(sixteenCards());
    if (!bench.ok())
        return 1;
    sim::Server &server = bench.server();

    auto *w = new shell::MainWindow;
    w->show();
    w->searchCard();
    std::vector<panels::dio::TallixInterruptPanel *> interrupts;
    for (int card = 0; card < kCards; ++card) {
        const auto found =
            w->tree()->findItems(QString("J904 CardID %1").arg(card), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty()) {
            std::fprintf(stderr, "no tree entry for J904 card %d\n", card);
            return 1;
        }
        w->nodeClick(found.first());
        ui::Form *main = ui::Form::find("frm_TALLIX", card);
        main->ctl<QPushButton>("MPG_Command")->click();
        main->ctl<QPushButton>("Interrupt_Command")->click();
        auto *p = static_cast<panels::dio::TallixInterruptPanel *>(ui::Form::find("frm_TALLIX_Interrupt", card));
        for (int i = 0; i < 4; ++i)
            p->ctl<QCheckBox>(QString("ck_int_DI_%1").arg(i))->setChecked(true);
        p->ctl<QRadioButton>("Option1_2")->setChecked(true);
        p->ctl<QCheckBox>("Interrupt_Set_Check")->setChecked(true);
        p->timer1()->setEnabled(false); // this program runs their ticks
        interrupts.push_back(p);
    }

    // Inputs 0..3 of every card toggle at 100 Hz.
    std::atomic<bool> stop{false};
    std::thread toggler([&] {
        auto next = Clock::now();
        for (int n = 0; !stop.load(); ++n) {
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
            std::string o;
            for (int card = 0; card < kCards; ++card)
                server.control({"dio", "in", std::to_string(card), n % 2 ? "0x0" : "0xF"}, o);
        }
    });

    PairedTimes times;
    QTimer driver;
    driver.setTimerType(Qt::PreciseTimer);
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (auto *p : interrupts)
            times.measure([p] { p->timer1()->fire(); }, [p] { bareTick(p->cardNo()); });
    });
    const double cpu0 = threadCpuUs();
    const auto wall0 = Clock::now();
    driver.start();
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    driver.stop();
    const double wall = usSince(wall0), cpu = threadCpuUs() - cpu0;
    const double bareTotal = times.bareTotalUs();
    stop = true;
    toggler.join();

    uint64_t callbacks = 0;
    for (auto &c : shell::app().CallbackCounts)
        callbacks += c.load();
    const auto a = benchstats::stats(times.shown()), b = benchstats::stats(times.bare());
    std::printf("48 J904 panels of 16 cards, inputs 0..3 toggling at 100 Hz, %.1f s (%zu interrupt ticks, "
                "%llu callbacks counted since the last zeroing)\n",
                wall / 1e6, times.shown().size(), static_cast<unsigned long long>(callbacks));
    std::printf("  UI thread busy: %.1f %% of wall time without the bare calls (%.1f %% with them) (goal < 10 %%)\n",
                100 * (cpu - bareTotal) / wall, 100 * cpu / wall);
    std::printf("  interrupt tick: median %.1f us, p99 %.1f us (goal p99 < 2 ms)\n", a.median, a.p99);
    std::printf("  bare calls: median %.1f us, p99 %.1f us; ratio %.2fx median, %.2fx p99 (goal <= 2x)\n", b.median,
                b.p99, a.median / b.median, a.p99 / b.p99);
    w->close(); // closes the libraries, as the program does at its end
    delete w;
    server.stop();
    return 0;
}
