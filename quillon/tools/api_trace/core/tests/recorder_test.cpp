/*
 * Drives a Recorder with records made by FakeCall and checks what it holds through read, counts
 * and the two chunked readers. The tests open a Recorder of their own, record calls, and compare
 * the text that trace::values gives with what the fake arguments contained. Sequence numbers start
 * at 0 after open, so the n-th recorded call can be read back by its index. The last two tests add
 * threads: one sets four writers against a reader that also clears, the other records in the
 * middle of a long read.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "trace_calls.h"
#include "trace_format.h"
#include "trace_recorder.h"

using trace::Call;
using trace::Recorder;
using trace_test::FakeCall;
using trace_test::routine;

namespace {

// The expectation does not stop the test, since gtest's ASSERT macros cannot be used in a function
// that returns a value. After a failed read the caller still gets a default Call.
Call readBack(const Recorder &rec, uint64_t seq)
{
    Call c;
    EXPECT_TRUE(rec.read(seq, c));
    return c;
}

} // namespace

TEST(Recorder, IgnoresCallsUntilOpenedAndAfterRelease)
{
    Recorder rec;
    FakeCall call(routine("_RVK_01_open"));
    rec.record(call.record());
    // Without slots, record returns before it touches a counter, so the call is not counted as
    // missed either.
    EXPECT_EQ(rec.counts().recorded, 0u);
    rec.open();
    rec.record(call.record());
    EXPECT_EQ(rec.counts().recorded, 1u);
    rec.release();
    rec.record(call.record());
    Call c;
    // Sequence number 0 was held before the release; read now fails because the slots are gone.
    EXPECT_FALSE(rec.read(0, c));
    EXPECT_EQ(rec.counts().recorded, 0u);
}

TEST(Recorder, CopiesValuesSoLaterChangesDoNotShow)
{
    Recorder rec;
    rec.open();
    FakeCall call(routine("_RVK_01_get_card_version"), {{"CardNo", 1}});
    rec.record(call.record(25));
    *static_cast<int16_t *>(call.arg("Version")) = 77; // the caller's variable changes afterwards
    Call c = readBack(rec, 0);
    EXPECT_EQ(c.status, 25);
    EXPECT_EQ(trace::values(c, false), "CardNo=1");
    // Version was not given to FakeCall, so it had the default 3 when recorded, and the later 77
    // must not appear.
    EXPECT_EQ(trace::values(c, true), "Version=3");
    EXPECT_NE(c.thread, 0u);
    // The fixed start and duration that FakeCall::record puts into its records.
    EXPECT_DOUBLE_EQ(c.startMs, 1500.0);
    EXPECT_DOUBLE_EQ(c.durationUs, 12.25);
}

TEST(Recorder, CutsLongArraysAndStringsButKeepsTheirLength)
{
    Recorder rec;
    rec.open();
    const cardapi_routine &r = routine("_RVK_01_start_v3_msbrline_move");
    // AxisCount gives the array at index 2 its length, so the fake call really holds 20000
    // elements.
    FakeCall many(r, {{"AxisCount", 20000}});
    rec.record(many.record());
    FakeCall longPath(routine("_RVK_01_slave_match"), {}, std::string(300, 'x'));
    rec.record(longPath.record());
    Call c = readBack(rec, 0);
    EXPECT_EQ(c.values[2].full, 20000u);
    // full keeps the length the call passed, while kept counts the elements copied into the ring.
    EXPECT_EQ(c.values[2].kept, trace::kArrayCut);
    Call s = readBack(rec, 1);
    EXPECT_EQ(s.values[2].full, 300u);
    EXPECT_EQ(s.values[2].kept, trace::kStringCut);
}

TEST(Recorder, WrapsByCountAndByBytesAndCountsTheDropped)
{
    struct Case {
        size_t calls, bytes;
    };
    // The first case runs out of slots, the second out of bytes. This routine has two scalars,
    // each an 8-byte header and a value padded to 8, so a call takes 32 bytes: 512 bytes hold 16
    // calls and 84 of the 100 are dropped. With ten slots 90 are dropped.
    for (Case k : {Case{10, 1 << 20}, Case{1000, 512}}) {
        Recorder rec;
        rec.open(k.calls, k.bytes);
        FakeCall call(routine("_RVK_01_get_card_version"));
        // Each call carries its own index as CardNo, so the text read back tells which call a slot
        // holds.
        for (int16_t i = 0; i < 100; ++i) {
            *static_cast<int16_t *>(call.arg("CardNo")) = i;
            rec.record(call.record());
        }
        const trace::Counts n = rec.counts();
        SCOPED_TRACE(k.calls);
        EXPECT_EQ(n.recorded, 100u);
        EXPECT_EQ(n.end, 100u);
        // Both start at 0 on open and dropOldest raises them together; they would part only after
        // a clear.
        EXPECT_EQ(n.dropped, n.first);
        EXPECT_GT(n.dropped, 0u);
        EXPECT_LE(n.end - n.first, k.calls);
        // The oldest held call is intact, and the one before it is gone.
        EXPECT_EQ(trace::values(readBack(rec, n.first), false), "CardNo=" + std::to_string(n.first));
        Call gone;
        EXPECT_FALSE(rec.read(n.first - 1, gone));
        EXPECT_EQ(trace::values(readBack(rec, 99), false), "CardNo=99");
    }
}

TEST(Recorder, PauseCountsMissedCallsAndClearEmptiesEverything)
{
    Recorder rec;
    rec.open(4, 1 << 20);
    FakeCall call(routine("_RVK_01_initial_bus2"));
    // Six calls into four slots push out the two oldest.
    for (int i = 0; i < 6; ++i)
        rec.record(call.record());
    rec.setPaused(true);
    // Calls during a pause raise missed alone: they take no sequence number and drop nothing.
    rec.record(call.record());
    rec.record(call.record());
    trace::Counts n = rec.counts();
    EXPECT_EQ(n.recorded, 6u);
    EXPECT_EQ(n.dropped, 2u);
    EXPECT_EQ(n.missed, 2u);
    rec.clear();
    n = rec.counts();
    EXPECT_EQ(n.recorded + n.dropped + n.missed, 0u);
    // clear moves first up to end instead of setting both to zero, so numbering goes on from 6.
    EXPECT_EQ(n.first, n.end);
    // clear leaves the pause on, so it has to be lifted before the next call can be taken in.
    rec.setPaused(false);
    rec.record(call.record());
    EXPECT_EQ(rec.counts().recorded, 1u);
}

TEST(Recorder, MissingRoutineKeepsNoOutValues)
{
    Recorder rec;
    rec.open();
    FakeCall call(routine("_RVK_01_get_card_version"));
    rec.record(call.record(903, true));
    Call c = readBack(rec, 0);
    EXPECT_TRUE(c.missing);
    // The out-value still has an entry in the call, with nothing kept, so the indexes of the other
    // parameters do not shift.
    EXPECT_EQ(trace::values(c, true), "");
    EXPECT_EQ(trace::values(c, false), "CardNo=3");
}

// Run under ThreadSanitizer by the tsan preset: four threads record while
// another reads and clears.
TEST(Recorder, FourThreadsRecordWhileOneReads)
{
    Recorder rec;
    rec.open(1000, 1 << 16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&rec, t] {
            // Each thread owns its arguments, so the Recorder is the only object the threads
            // share.
            FakeCall call(routine("_RVK_01_get_card_version"), {{"CardNo", t}});
            for (int i = 0; i < 5000; ++i)
                rec.record(call.record());
        });
    uint64_t seen = 0;
    for (int i = 0; i < 200; ++i) {
        const trace::Counts n = rec.counts();
        // The range may be partly pushed out or cleared by the time it is read; forEach then skips
        // to what is still held.
        rec.forEach(n.first, n.end, [&](const Call &c) { seen += c.values.size(); });
        if (i == 100)
            rec.clear();
    }
    for (auto &t : threads)
        t.join();
    const trace::Counts n = rec.counts();
    EXPECT_LE(n.end - n.first, 1000u);
    // 4 threads times 5000 calls. The clear in between empties the ring but does not set end back.
    EXPECT_EQ(n.end, 20000u);
    (void)seen;
}

// A long read (a filter over a full ring, a refresh) copies one bounded chunk
// at a time under the lock and runs its callback outside it: calls traced
// meanwhile are taken in at once, and the oldest ones they push out are not
// delivered afterwards.
TEST(Recorder, ALongReadLetsTracedCallsInBetweenItsChunks)
{
    using Deliver = std::function<void(uint64_t seq)>;
    // Reduces both chunked readers to one shape that delivers sequence numbers, so the same steps
    // check each of them.
    struct Reader {
        const char *name;
        size_t chunk;
        std::function<void(const Recorder &, uint64_t to, const Deliver &)> read;
    };
    const Reader readers[] = {
        {"calls", Recorder::kCallChunk,
         [](const Recorder &r, uint64_t to, const Deliver &d) { r.forEach(0, to, [&](const Call &c) { d(c.seq); }); }},
        {"briefs", Recorder::kBriefChunk,
         [](const Recorder &r, uint64_t to, const Deliver &d) {
             r.forEachBrief(0, to, [&](const trace::Brief &b) { d(b.seq); });
         }},
    };
    constexpr uint64_t kRing = 1000;
    for (const Reader &k : readers) {
        SCOPED_TRACE(k.name);
        // The writer below pushes out calls 0 to 499. A chunk reaching past 499 would overlap the
        // second half of the expected list.
        ASSERT_LT(k.chunk, kRing / 2);
        Recorder rec;
        // 1000 calls of 32 bytes need 32000 bytes, so here the call count alone decides what is
        // dropped.
        rec.open(kRing, 1 << 20);
        FakeCall call(routine("_RVK_01_get_card_version"));
        for (uint64_t i = 0; i < kRing; ++i)
            rec.record(call.record());
        std::vector<uint64_t> seen;
        std::future<void> traced; // outlives the read: a traced call held up waits for its end, not forever
        bool takenAtOnce = false;
        k.read(rec, kRing, [&](uint64_t seq) {
            // By the first callback the first chunk is already copied, so its calls are still
            // delivered although the ring drops them now.
            if (seen.empty()) {
                // Half a ring of calls traced on another thread while the first chunk is being read.
                traced = std::async(std::launch::async, [&] {
                    for (uint64_t i = 0; i < kRing / 2; ++i)
                        rec.record(call.record());
                });
                // The wait is bounded: if the callback ran under the lock, the writer would be
                // stuck and this would time out instead of hanging the test.
                takenAtOnce = traced.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
            }
            seen.push_back(seq);
        });
        traced.wait();
        EXPECT_TRUE(takenAtOnce) << "the traced calls waited for the read";
        std::vector<uint64_t> expected;
        for (uint64_t s = 0; s < k.chunk; ++s) // the chunk already copied
            expected.push_back(s);
        for (uint64_t s = kRing / 2; s < kRing; ++s) // then the oldest call still held on
            expected.push_back(s);
        // Calls 1000 to 1499 are in the ring by now but lie past the end given to the read, so
        // they are not delivered.
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(rec.counts().end, kRing + kRing / 2);
    }
}
