// libTALLIX.so against an in-process bench, each figure beside a baseline
// run in the same process: a port read against a load from a mapped shared
// page under an uncontended lock; register stores through the write log
// against plain stores under the same kind of lock as the library's;
// back-to-back output writes whose read waits for the previous write against
// a socket round trip; and an input edge to its callback against an eventfd
// passed between two threads.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_stats.h"
#include "ping_pong.h"
#include "platform/recursive_lock.h"
#include "server.h"
#include "tallix.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Bench {
    sim::Server *server = nullptr;
    Bench()
    {
        char tmpl[] = "/tmp/tallix-bench-XXXXXX";
        std::string dir = std::string(mkdtemp(tmpl)) + "/run";
        setenv("CARDSIM_DIR", dir.c_str(), 1);
        server = new sim::Server(dir);
        std::string why, out;
        if (!server->start(why)) {
            std::fprintf(stderr, "cardsim: %s\n", why.c_str());
            std::exit(1);
        }
        server->control({"load-json", R"({"clock": {"mode": "manual"}, "dio_cards": [{"instance": 0, "card_no": 0}]})"},
                        out);
        uint8_t n = 0;
        if (_TALLIX_open_card(&n) != 0 || n != 1) {
            std::fprintf(stderr, "no card\n");
            std::exit(1);
        }
    }
    ~Bench()
    {
        _TALLIX_close();
        server->stop();
        delete server;
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

// A shared page and a lock, as the baselines use them: a plain mutex for
// the load, the library's own kind of lock for the store.
struct SharedPage {
    std::mutex mu;
    tallix::platform::RecursiveLock libraryLock;
    volatile uint32_t *word;
    SharedPage()
    {
        void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        word = static_cast<volatile uint32_t *>(p);
    }
    uint32_t load()
    {
        std::lock_guard<std::mutex> g(mu);
        return *word;
    }
    void store(uint32_t v)
    {
        tallix::platform::LockGuard g(libraryLock);
        *word = v;
    }
};

SharedPage &page()
{
    static SharedPage p;
    return p;
}

void BM_GetInput(benchmark::State &state)
{
    bench();
    uint8_t v = 0;
    for (auto _ : state)
        if (_TALLIX_get_input(0, 0, &v) != 0)
            std::abort();
}
BENCHMARK(BM_GetInput);

void BM_LockedSharedLoadBaseline(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(page().load());
}
BENCHMARK(BM_LockedSharedLoadBaseline);

// Enough stores to wrap the card's write log several times per run.
void BM_MemoryWriteDword(benchmark::State &state)
{
    bench();
    uint32_t i = 0;
    for (auto _ : state)
        if (_TALLIX_memory_write_dword(0, 0, 0xC0, ++i) != 0)
            std::abort();
}
BENCHMARK(BM_MemoryWriteDword)->Iterations(200000);

void BM_LockedSharedStoreBaseline(benchmark::State &state)
{
    uint32_t i = 0;
    for (auto _ : state)
        page().store(++i);
}
BENCHMARK(BM_LockedSharedStoreBaseline)->Iterations(200000);

void BM_SetOutputBackToBack(benchmark::State &state)
{
    bench();
    uint8_t i = 0;
    for (auto _ : state)
        if (_TALLIX_set_output(0, 1, ++i) != 0)
            std::abort();
}
BENCHMARK(BM_SetOutputBackToBack)->UseRealTime();

std::atomic<int64_t> calledAt{0};

void OnEdge(uint32_t)
{
    calledAt.store(Clock::now().time_since_epoch().count());
}

template <class F> std::vector<double> sample(F f, int n)
{
    std::vector<double> us;
    for (int i = 0; i < n; ++i)
        us.push_back(f());
    std::sort(us.begin(), us.end());
    return us;
}

double usSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// From just before the control call that makes the edge to the callback's
// entry; negative when no call came within the time-out (a lost edge).
double edgeToCallback(bool &level)
{
    calledAt = 0;
    level = !level;
    std::string out;
    auto t0 = Clock::now();
    bench().server->control({"dio", "in", "0", level ? "0x2" : "0x0"}, out);
    auto until = t0 + std::chrono::seconds(2);
    while (calledAt.load() == 0) {
        if (Clock::now() > until)
            return -1;
        std::this_thread::yield();
    }
    return std::chrono::duration<double, std::micro>(Clock::time_point(Clock::duration(calledAt.load())) - t0).count();
}

// The baseline: an eventfd written by this thread and polled by another.
struct EventPair {
    int fd = eventfd(0, EFD_NONBLOCK);
    std::atomic<int64_t> seenAt{0};
    std::atomic<bool> done{false};
    std::thread waiter{[this] {
        while (!done.load()) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) == 1) {
                uint64_t v;
                if (read(fd, &v, sizeof v) == sizeof v)
                    seenAt.store(Clock::now().time_since_epoch().count());
            }
        }
    }};
    ~EventPair()
    {
        done = true;
        waiter.join();
        close(fd);
    }
    double once()
    {
        seenAt = 0;
        uint64_t one = 1;
        auto t0 = Clock::now();
        if (write(fd, &one, sizeof one) != sizeof one)
            std::abort();
        while (seenAt.load() == 0)
            std::this_thread::yield();
        return std::chrono::duration<double, std::micro>(Clock::time_point(Clock::duration(seenAt.load())) - t0)
            .count();
    }
};

void report(const char *what, const std::vector<double> &v, const std::vector<double> &base, const char *goal)
{
    std::printf("%s: median %.3f us, 99th percentile %.3f us (%s)\n", what, benchstats::pct(v, 0.5),
                benchstats::pct(v, 0.99), goal);
    std::printf("  baseline: median %.3f us, 99th percentile %.3f us; ratio median %.2fx, 99th %.2fx\n",
                benchstats::pct(base, 0.5), benchstats::pct(base, 0.99),
                benchstats::pct(v, 0.5) / benchstats::pct(base, 0.5),
                benchstats::pct(v, 0.99) / benchstats::pct(base, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench();

    // Per-call medians over batches, so that a clock read does not dominate.
    constexpr int kBatch = 1000, kBatches = 2000;
    uint8_t v = 0;
    auto batch = [&](auto f) {
        return sample(
            [&] {
                auto t0 = Clock::now();
                for (int i = 0; i < kBatch; ++i)
                    f();
                return usSince(t0) / kBatch;
            },
            kBatches);
    };
    report("_TALLIX_get_input", batch([&] { _TALLIX_get_input(0, 0, &v); }),
           batch([&] { benchmark::DoNotOptimize(page().load()); }), "goal: median <= 0.100 us");

    uint32_t i = 0;
    auto stores = batch([&] { _TALLIX_memory_write_dword(0, 0, 0xC0, ++i); });
    auto plain = batch([&] { page().store(++i); });
    double mean = 0, meanBase = 0;
    for (double x : stores)
        mean += x / stores.size();
    for (double x : plain)
        meanBase += x / plain.size();
    std::printf("_TALLIX_memory_write_dword (%d stores, the log wrapped %d times): mean %.3f us, baseline %.3f us: "
                "the log adds %.1f ns per store (goal: <= 50 ns)\n",
                kBatch * kBatches, kBatch * kBatches / 4096, mean, meanBase, (mean - meanBase) * 1000);

    uint8_t out = 0;
    auto setOutput = sample(
        [&] {
            auto t0 = Clock::now();
            _TALLIX_set_output(0, 1, ++out);
            return usSince(t0);
        },
        20000);
    // The floor of a read that waits for the card: a round trip to another thread.
    PingPong ping(SOCK_SEQPACKET);
    auto roundTrips = sample(
        [&] {
            auto t0 = Clock::now();
            ping.once();
            return usSince(t0);
        },
        20000);
    report("_TALLIX_set_output back to back (baseline: a socket round trip)", setOutput, roundTrips,
           "goal: median <= 10 us");

    if (_TALLIX_link_interrupt(0, OnEdge) != 0 || _TALLIX_set_int_factor(0, 0x0020) != 0 ||
        _TALLIX_int_control(0, 0x2) != 0)
        return 1;
    bool level = false;
    auto edges = sample([&] { return edgeToCallback(level); }, 2000);
    // Lost edges sort first; they are counted, not timed.
    auto firstCalled = std::find_if(edges.begin(), edges.end(), [](double us) { return us >= 0; });
    long lost = firstCalled - edges.begin();
    edges.erase(edges.begin(), firstCalled);
    EventPair pair;
    auto events = sample([&] { return pair.once(); }, 2000);
    if (!edges.empty())
        report("input edge to callback", edges, events, "goal: 99th percentile <= 200 us");
    std::printf("  lost edges (no call within 2 s): %ld of 2000\n", lost);
    benchmark::Shutdown();
    return lost ? 2 : 0;
}
