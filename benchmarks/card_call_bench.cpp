// Round trip of one status query through a stand-in card library to the
// bench daemon, against a bare Unix-socket ping-pong in the same process.
// Prints the median and 99th percentile of single calls and the throughput
// of back-to-back calls from one thread.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cardapi/cardapi.h"
#include "bench_stats.h"
#include "ping_pong.h"
#include "server.h"

namespace {

// Starts the server before the first card call and opens the cards once for the whole process. A
// failed start exits the program, since no measurement makes sense without it.
struct Bench {
    std::string dir;
    sim::Server *server = nullptr;
    Bench()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/cardcall-bench-XXXXXX";
        dir = std::string(mkdtemp(tmpl)) + "/run";
        setenv("CARDSIM_DIR", dir.c_str(), 1);
        server = new sim::Server(dir);
        std::string why;
        if (!server->start(why)) {
            std::fprintf(stderr, "cardsim: %s\n", why.c_str());
            std::exit(1);
        }
        std::string out;
        server->control({"clock", "manual"}, out);
        int16_t n = 0;
        _RVK_01_open(&n);
        _RVK_01_pci_initial(0);
        _RVK_01_initial_bus2();
    }
    ~Bench()
    {
        server->stop();
        delete server;
    }
};

Bench &bench()
{
    // Built on the first call and destroyed at normal program exit, so the benchmark and main
    // share one server whichever reaches it first.
    static Bench b;
    return b;
}

void statusQuery()
{
    int32_t cycle = 0;
    // A failed query aborts, so that an early error return cannot pass for a fast call.
    if (_RVK_01_get_cycle_time(0, &cycle) != 0)
        std::abort();
}

void BM_StatusQuery(benchmark::State &state)
{
    // Called ahead of the loop to keep the set-up out of the timed iterations.
    bench();
    for (auto _ : state)
        statusQuery();
    state.SetItemsProcessed(state.iterations());
}
// Wall time counts here because a round trip is partly spent waiting, which the calling thread's
// CPU time would miss.
BENCHMARK(BM_StatusQuery)->UseRealTime();

void BM_SocketPingPongBaseline(benchmark::State &state)
{
    PingPong p;
    for (auto _ : state)
        p.once();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SocketPingPongBaseline)->UseRealTime();

// Times n single calls of f in microseconds and returns them sorted, as pct() requires. n must be
// above zero, because pct() has no answer for an empty vector.
template <class F> std::vector<double> sample(F f, int n)
{
    std::vector<double> us;
    us.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    return us;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Needed even after the benchmarks, as a command-line filter may have left BM_StatusQuery out.
    bench();
    const int n = 20000;
    // Unrecorded warm-up calls.
    for (int i = 0; i < 1000; ++i)
        statusQuery();
    std::vector<double> call = sample(statusQuery, n);
    PingPong p;
    std::vector<double> base = sample([&] { p.once(); }, n);
    std::printf("\nsingle status query through libPCI_RVK.so (%d calls):\n", n);
    // pct() cuts the index down to a whole number: for 20000 samples the median is index 9999 and
    // the 99th percentile index 19799.
    std::printf("  median %.2f us, 99th percentile %.2f us (goal: median <= 10 us)\n", benchstats::pct(call, 0.5),
                benchstats::pct(call, 0.99));
    std::printf("  baseline socket ping-pong: median %.2f us, 99th percentile %.2f us\n", benchstats::pct(base, 0.5),
                benchstats::pct(base, 0.99));
    // These are ratios of percentiles, not percentiles of ratios: the two lists were sampled one
    // after the other and sorted separately.
    std::printf("  ratio to baseline: median %.2fx, 99th percentile %.2fx\n",
                benchstats::pct(call, 0.5) / benchstats::pct(base, 0.5), benchstats::pct(call, 0.99) / benchstats::pct(base, 0.99));
    benchmark::Shutdown();
    return 0;
}
