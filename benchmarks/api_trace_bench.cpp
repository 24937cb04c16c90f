// The API trace window's costs, each against a baseline in the same run, on
// a no-op card library (so the bench's round trip hides nothing):
//  (a) capture: per-call time with the recorder registered minus without it;
//  (b) closed: per-call time after opening and closing the window over never
//      opening it;
//  (c) responsiveness: the window shown offscreen, following the newest row
//      while 20 000 calls/s arrive from the UI thread, then from a worker;
//  (d) memory: resident growth after ten ring capacities of calls;
//  (e) capture while the window filters a full ring: a worker's calls, each
//      timed, while the UI thread applies one routine filter after another
//      over the held calls, against the same calls unobserved.
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QMdiArea>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_stats.h"
#include "binding.h"
#include "cardlib_calls.h"
#include "tools/api_trace/api_trace_form.h"
#include "trace_recorder.h"
#include "ui/form_timer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ns(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

using benchstats::Stats;
using benchstats::stats;

// The calls: mostly a five-parameter read, every fourth a six-axis move with
// its arrays.
const int16_t kNodes[6] = {1, 2, 3, 4, 5, 6};
const int32_t kTargets[6] = {100, 200, 300, 400, 500, 600};

void call(int i)
{
    if (i % 4 == 3) {
        cardlib::_RVK_01_start_v3_msbrline_move(0, 6, kNodes, kNodes, 0, kTargets, kTargets, 0, 1.0, 1.0, 0, 0, 0, 1000,
                                                0, 0.1, 0.1, 0, 1);
    } else {
        int32_t type = 0, id = 0;
        cardlib::_RVK_01_get_devicetype(0, static_cast<int16_t>(i & 15), 0, &type, &id);
    }
}

// Single calls timed one by one (ns each).
std::vector<double> singleCalls(int n)
{
    std::vector<double> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto a = Clock::now();
        call(i);
        t[static_cast<size_t>(i)] = ns(a, Clock::now());
    }
    return t;
}

// Mean ns per call of blocks of 1000 calls.
std::vector<double> blocks(int n)
{
    std::vector<double> t;
    for (int b = 0; b < n; ++b) {
        auto a = Clock::now();
        for (int i = 0; i < 1000; ++i)
            call(i);
        t.push_back(ns(a, Clock::now()) / 1000);
    }
    return t;
}

double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void capture()
{
    singleCalls(20000); // resolves the routines, warms the caches
    trace::Recorder rec;
    std::vector<double> off, on;
    // Alternating rounds, so that drift of the machine hits both sides alike.
    for (int round = 0; round < 10; ++round) {
        auto a = singleCalls(20000);
        off.insert(off.end(), a.begin(), a.end());
        rec.open();
        int h = cardlib::addObserver([r = &rec](const cardlib::CallRecord &c) { r->record(c); });
        auto b = singleCalls(20000);
        on.insert(on.end(), b.begin(), b.end());
        cardlib::removeObserver(h);
        rec.release();
    }
    const Stats s0 = stats(off), s1 = stats(on);
    std::printf("(a) capture cost per call: median %.0f ns, p99 %.0f ns (recorder registered: median %.0f, p99 %.0f; "
                "without: median %.0f, p99 %.0f; goal median <= 1000, p99 <= 5000)\n",
                s1.median - s0.median, s1.p99 - s0.p99, s1.median, s1.p99, s0.median, s0.p99);
}

void closedCost(tools::ApiTraceForm &form)
{
    const Stats never = stats(blocks(400));
    form.show();
    form.unload();
    const Stats after = stats(blocks(400));
    std::printf("(b) closed cost: %.1f ns per call after opening and closing, %.1f ns never opened: ratio %.3f "
                "(goal <= 1.02)\n",
                after.median, never.median, after.median / never.median);
}

// CPU time of the calling thread, in ms: on a busy machine the wall time of a
// refresh also counts the time other processes held the cores.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Responsiveness {
    std::vector<double> refreshMs, refreshCpuMs, latencyMs, intervalMs;
};

// Runs the shown window for seconds while calls arrive, from the UI thread
// (a 10 ms timer) or from a worker thread.
Responsiveness respond(tools::ApiTraceForm &form, bool worker, int seconds)
{
    Responsiveness r;
    form.show();
    form.refreshTimer()->setEnabled(false); // the benchmark runs the refresh, timed, at the same period
    QTableView *view = form.table();
    Clock::time_point last{};
    QTimer refresh;
    refresh.setInterval(100);
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        const auto a = Clock::now();
        if (last != Clock::time_point{})
            r.intervalMs.push_back(ns(last, a) / 1e6);
        last = a;
        const double cpu = threadCpuMs();
        form.refresh();
        view->viewport()->repaint(); // the paint the refresh causes, on the same tick
        r.refreshCpuMs.push_back(threadCpuMs() - cpu);
        r.refreshMs.push_back(ns(a, Clock::now()) / 1e6);
    });
    refresh.start();

    std::atomic<bool> stop{false};
    QTimer uiCalls;
    std::thread callsThread, probe;
    int n = 0;
    if (worker) {
        callsThread = std::thread([&] {
            auto next = Clock::now();
            while (!stop) {
                for (int i = 0; i < 200; ++i)
                    call(n++);
                next += std::chrono::milliseconds(10);
                std::this_thread::sleep_until(next);
            }
        });
    } else {
        uiCalls.setInterval(10);
        uiCalls.setTimerType(Qt::PreciseTimer);
        QObject::connect(&uiCalls, &QTimer::timeout, [&] {
            for (int i = 0; i < 200; ++i)
                call(n++);
        });
        uiCalls.start();
    }
    // Posted-event latency: a worker posts every 10 ms; the UI thread notes the delay.
    QObject sink;
    probe = std::thread([&] {
        while (!stop) {
            const auto posted = Clock::now();
            QMetaObject::invokeMethod(
                &sink, [&r, posted] { r.latencyMs.push_back(ns(posted, Clock::now()) / 1e6); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    stop = true;
    if (callsThread.joinable())
        callsThread.join();
    probe.join();
    uiCalls.stop();
    refresh.stop();
    QCoreApplication::processEvents();
    form.unload();
    return r;
}

void report(const char *what, const Responsiveness &r)
{
    const Stats t = stats(r.refreshMs), c = stats(r.refreshCpuMs), l = stats(r.latencyMs), i = stats(r.intervalMs);
    std::printf("(c) %s: refresh time median %.2f ms, p99 %.2f ms (UI-thread CPU median %.2f ms, p99 %.2f ms; goal "
                "5, 15); posted-event latency p99 %.2f ms (goal 50); refresh interval p99 %.1f ms (goal 150); %zu "
                "refreshes\n",
                what, t.median, t.p99, c.median, c.p99, l.p99, i.p99, r.refreshMs.size());
}

void memory(tools::ApiTraceForm &form)
{
    const double closed = residentMiB();
    form.show();
    form.refreshTimer()->setEnabled(false);
    form.refresh();
    QCoreApplication::processEvents();
    const double empty = residentMiB();
    const int total = static_cast<int>(10 * trace::kMaxCalls);
    for (int i = 0; i < total; ++i) {
        call(i);
        if (i % 20000 == 0) { // the window keeps up as its timer would
            form.refresh();
            QCoreApplication::processEvents();
        }
    }
    form.refresh();
    QCoreApplication::processEvents();
    const double full = residentMiB();
    const trace::Counts c = form.recorder().counts();
    std::printf("(d) memory: %.1f MiB resident growth after %d calls (%llu held, %llu dropped) over the empty window, "
                "which holds %.1f MiB more than the closed one; goal <= 64\n",
                full - empty, total, static_cast<unsigned long long>(c.end - c.first),
                static_cast<unsigned long long>(c.dropped), empty - closed);
    form.unload();
}

// A worker's calls, each timed (ns), in blocks of 1000 with a 1 ms rest,
// while the UI thread runs during() until the worker made n calls.
std::vector<double> workerCalls(size_t n, const std::function<void()> &during)
{
    std::vector<double> t;
    t.reserve(n + 1000);
    std::atomic<bool> done{false};
    std::thread w([&] {
        while (t.size() < n) {
            auto b = singleCalls(1000);
            t.insert(t.end(), b.begin(), b.end());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    while (!done)
        during();
    w.join();
    return t;
}

struct Spread {
    double median, p99, max;
};

Spread spread(std::vector<double> v)
{
    const Stats s = stats(v);
    return {s.median, s.p99, *std::max_element(v.begin(), v.end())};
}

void captureWhileFiltering(tools::ApiTraceForm &form)
{
    const size_t n = 400000;
    const Spread unobserved = spread(workerCalls(n, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    form.show();
    form.refreshTimer()->setEnabled(false);
    for (int i = 0; i < static_cast<int>(trace::kMaxCalls); ++i)
        call(i);
    form.refresh();
    const Spread idle = spread(workerCalls(n, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    auto *routine = form.ctl<QComboBox>("cmb_Routine");
    const char *const texts[] = {"devicetype", "*msbrline*", ""};
    std::vector<double> filterMs;
    size_t k = 0;
    const Spread filtering = spread(workerCalls(n, [&] {
        const auto a = Clock::now();
        routine->setEditText(texts[k++ % 3]); // the whole ring, matched again
        filterMs.push_back(ns(a, Clock::now()) / 1e6);
    }));
    const trace::Counts c = form.recorder().counts();
    const Stats f = stats(filterMs);
    // A lock held for a whole filter stalls only the one call that waits for
    // it: the longest call shows it where the p99 cannot.
    std::printf("(e) capture cost while the window filters a full ring (%llu held): median %.0f ns, p99 %.0f ns "
                "(goal p99 <= 1000); longest call %.1f us filtering, %.1f us idle (window open, idle: median %.0f, "
                "p99 %.0f; unobserved: median %.0f, p99 %.0f, longest %.1f us); %zu filters, median %.1f ms, p99 "
                "%.1f ms each\n",
                static_cast<unsigned long long>(c.end - c.first), filtering.median - unobserved.median,
                filtering.p99 - unobserved.p99, filtering.max / 1e3, idle.max / 1e3, idle.median, idle.p99,
                unobserved.median, unobserved.p99, unobserved.max / 1e3, filterMs.size(), f.median, f.p99);
    routine->setEditText("");
    form.unload();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    cardlib::setSearchPath({NOOP_CARDS_DIR}, false);
    QMdiArea area;
    area.resize(1200, 700);
    area.show();
    ui::Form::setArea(&area);
    tools::ApiTraceForm form;
    closedCost(form); // first: nothing may have been observed before "never opened"
    capture();
    report("calls from the UI thread", respond(form, false, 10));
    report("calls from a worker thread", respond(form, true, 10));
    memory(form);
    captureWhileFiltering(form);
    ui::Form::setArea(nullptr);
    return 0;
}
