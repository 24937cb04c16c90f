// Interrupt callbacks: delivered on the library's notification thread with
// the right (card, node) or (card, axis), and bursts coalesce instead of
// queueing without bound.
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "bench_fixture.h"

namespace simtest {
namespace {

// Plain callback functions append each delivery to one global recorder under its mutex, and the
// tests wait until enough has arrived before they compare a snapshot. Interrupts come from control
// commands or straight from the in-process bench. A test can set the hold flag to park the
// notification thread inside a callback, so that later interrupts have to wait in the daemon. The
// fixture empties the recorder before the bench starts and releases the hold before the bench goes
// down.
struct Delivery {
    char via; // which callback function
    int16_t card, source;
    std::thread::id thread;
};

struct Recorder {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Delivery> got;
    bool hold = false;    // keep the notification thread inside the next callback
    bool holding = false; // it is there now

    // The delivery is stored before the thread parks, so a held callback already counts as
    // received.
    void add(char via, int16_t card, int16_t source)
    {
        std::unique_lock<std::mutex> g(mu);
        got.push_back({via, card, source, std::this_thread::get_id()});
        cv.notify_all();
        if (hold) {
            holding = true;
            cv.notify_all();
            // Waiting gives up the mutex, so count(), snapshot() and release() still work while
            // the callback is parked.
            cv.wait(g, [this] { return !hold; });
            holding = false;
        }
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(mu);
        return got.size();
    }
    // Returns a copy, so a test can walk it without the lock while callbacks go on appending.
    std::vector<Delivery> snapshot()
    {
        std::lock_guard<std::mutex> g(mu);
        return got;
    }
    void release()
    {
        std::lock_guard<std::mutex> g(mu);
        hold = false;
        cv.notify_all();
    }
};

// Global because the callbacks take only two numbers and have no argument that could carry a
// recorder.
Recorder gRec;

void onCard0(int16_t card, int16_t node)
{
    gRec.add('a', card, node);
}
void onCard1(int16_t card, int16_t node)
{
    gRec.add('b', card, node);
}
void onAxis(int16_t card, int16_t axis)
{
    gRec.add('x', card, axis);
}

class InterruptTest : public BenchTest {
  protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> g(gRec.mu);
            gRec.got.clear();
        }
        BenchTest::SetUp();
    }
    void TearDown() override
    {
        // An ASSERT that fails while hold is set leaves the test early, so the parked callback has
        // to be let go here. This also resets hold for the next test.
        gRec.release();
        BenchTest::TearDown();
    }
};

TEST_F(InterruptTest, CallbacksArriveOnTheNotificationThreadWithTheirSource)
{
    bootAll();
    int16_t count = 0;
    ASSERT_EQ(_n750_open(&count), 0);
    ASSERT_EQ(_RVK_01_link_interrupt(0, onCard0), 0);
    ASSERT_EQ(_RVK_01_link_interrupt(1, onCard1), 0);
    ASSERT_EQ(_n750_link_interrupt(3, onAxis), 0);

    ctl({"irq", "0", "5", "0x10"});
    ctl({"irq", "1", "12"});
    ctl({"irq-axis", "3", "2"});
    ASSERT_TRUE(waitUntil([] { return gRec.count() >= 3; }));

    // A set, because deliveries from two libraries may arrive in any order.
    std::set<std::tuple<char, int16_t, int16_t>> seen;
    std::set<std::thread::id> threads;
    for (const Delivery &d : gRec.snapshot()) {
        seen.insert({d.via, d.card, d.source});
        EXPECT_NE(d.thread, std::this_thread::get_id()) << "never on the caller's thread";
        // The axis callback belongs to the other library, so its thread is left out of the count.
        if (d.via != 'x')
            threads.insert(d.thread);
    }
    EXPECT_EQ(seen, (std::set<std::tuple<char, int16_t, int16_t>>{{'a', 0, 5}, {'b', 1, 12}, {'x', 3, 2}}));
    EXPECT_EQ(threads.size(), 1u) << "one notification thread per library";

    // Unlinked: the daemon has nobody to tell, the other card still reaches its callback.
    ASSERT_EQ(_RVK_01_link_interrupt(0, nullptr), 0);
    EXPECT_NE(ctl({"irq", "0", "5"}).find("no process has linked"), std::string::npos);
    ctl({"irq", "1", "3"});
    ASSERT_TRUE(waitUntil([] { return gRec.count() >= 4; }));
    auto all = gRec.snapshot();
    // Exactly four: the three from before plus card 1's, so card 0's interrupt after the unlink
    // was not delivered.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(std::make_tuple(all[3].via, all[3].card, all[3].source), std::make_tuple('b', int16_t(1), int16_t(3)));
}

TEST_F(InterruptTest, BurstOfInterruptsCoalescesWhileTheApplicationIsBusy)
{
    bootAll();
    ASSERT_EQ(_RVK_01_link_interrupt(0, onCard0), 0);
    {
        std::lock_guard<std::mutex> g(gRec.mu);
        gRec.hold = true;
    }
    ctl({"irq", "0", "1"});
    // The burst must not start before the thread is parked; otherwise node 1's first interrupt
    // could merge with the burst and the total below would not be 13.
    ASSERT_TRUE(waitUntil([] {
        std::lock_guard<std::mutex> g(gRec.mu);
        return gRec.holding;
    }));

    // Twelve nodes interrupting every cycle for a second, while the
    // application's handler still runs.
    constexpr int kPerNode = 1000;
    server->withBench([](sim::Bench &b) {
        for (int i = 0; i < kPerNode; ++i)
            for (int node = 1; node <= 12; ++node)
                b.raiseNodeInterrupt(0, node, i);
        return 0;
    });
    server->notifyEvents();
    size_t pending = server->withBench([](sim::Bench &b) {
        // The daemon runs inside the test process, so the client is found under this process's own
        // pid. A missing client yields 0 and fails the check below.
        auto it = b.clients.find({static_cast<int>(::getpid()), std::string("PCI_RVK")});
        return it == b.clients.end() ? size_t(0) : it->second.pending.size();
    });
    EXPECT_EQ(pending, 12u) << "one pending event per source, however many interrupts";

    gRec.release();
    ASSERT_TRUE(waitUntil([] {
        std::set<int16_t> nodes;
        for (const Delivery &d : gRec.snapshot())
            nodes.insert(d.source);
        return nodes.size() == 12;
    }));
    // One delivery was held and twelve were pending, one per node: 1 + 12 = 13 out of 12001
    // interrupts.
    EXPECT_EQ(gRec.count(), 13u);
    // The counts keep every interrupt.
    int32_t n = 0;
    ASSERT_EQ(_RVK_01_get_int_count(0, 1, &n), 0);
    // Node 1 has one more than the others, from the irq command that parked the thread: 1000 + 1 =
    // 1001.
    EXPECT_EQ(n, kPerNode + 1);
    ASSERT_EQ(_RVK_01_get_int_count(0, 12, &n), 0);
    EXPECT_EQ(n, kPerNode);
}

TEST_F(InterruptTest, CycleInterruptsOfTwelveNodesStayBounded)
{
    bootAll();
    int16_t card = 0;
    ASSERT_EQ(_RVK_01_get_CardNo_seq(0, &card), 0);
    int32_t cycleUs = 0;
    ASSERT_EQ(_RVK_01_get_cycle_time(card, &cycleUs), 0);
    ASSERT_EQ(_RVK_01_link_interrupt(card, onCard0), 0);
    int32_t before = 0;
    ASSERT_EQ(_RVK_01_get_int_count(card, 12, &before), 0);
    // 0xFFF has twelve bits set, one for each of the nodes 1 to 12.
    ctl({"set", "card", std::to_string(card), "cycle_irq_nodes", "0xFFF"});
    ctl({"advance", "1s"});
    ctl({"set", "card", std::to_string(card), "cycle_irq_nodes", "0"});
    // Every cycle counted; at most one event per node waits, whatever the rate.
    int32_t after = 0;
    ASSERT_EQ(_RVK_01_get_int_count(card, 12, &after), 0);
    // One second divided by the cycle time in microseconds: a 1000 us cycle gives 1000 interrupts,
    // a 2000 us cycle 500.
    EXPECT_EQ(after - before, 1000000 / cycleUs);
    size_t pending = server->withBench([](sim::Bench &b) {
        auto it = b.clients.find({static_cast<int>(::getpid()), std::string("PCI_RVK")});
        return it == b.clients.end() ? size_t(0) : it->second.pending.size();
    });
    // An upper bound only, since no callback is held here and the thread may already have taken
    // some events.
    EXPECT_LE(pending, 12u);
    ASSERT_TRUE(waitUntil([] {
        std::set<int16_t> nodes;
        for (const Delivery &d : gRec.snapshot())
            nodes.insert(d.source);
        return nodes.size() == 12;
    }));
}

} // namespace
} // namespace simtest
