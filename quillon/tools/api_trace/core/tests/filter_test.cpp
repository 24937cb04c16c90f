/*
 * Tests which recorded calls a filter lets through and how its text patterns match. The fixture
 * fills a small ring past its capacity, so its cases run on calls whose sequence numbers no longer
 * start at 0. Those cases are checked on the brief form and on the whole call, and both must
 * agree.
 */
#include <gtest/gtest.h>

#include "trace_calls.h"
#include "trace_format.h"

using trace_test::FakeCall;
using trace_test::routine;

namespace {

// A ring of 8 that wrapped: 20 calls cycling through four routines on cards
// 0 and 1, every fifth failing; the oldest 12 are gone.
class WrappedRing : public ::testing::Test {
  protected:
    void SetUp() override
    {
        rec.open(8, 1 << 20);
        const char *names[] = {"_RVK_01_get_devicetype", "_RVK_01_get_card_version", "_RVK_01_start_ring",
                               "_TALLIX_get_hardware_id"};
        // Call 15 is the one failure left of 0, 5, 10 and 15; 15 % 4 = 3 and 15 % 2 = 1 make it
        // _TALLIX_get_hardware_id on card 1. Routine and card are tied, as i % 4 and i % 2 share
        // parity, so _RVK_01_start_ring falls on card 0.
        for (int i = 0; i < 20; ++i) {
            FakeCall call(routine(names[i % 4]), {{"CardNo", i % 2}});
            rec.record(call.record(i % 5 == 0 ? 25 : 0));
        }
    }
    std::vector<uint64_t> shown(const std::string &r, const std::string &card, const std::string &status)
    {
        trace::Filter f;
        f.setRoutine(r);
        f.setCard(card);
        f.setStatus(status);
        // The window matches what the ring holds of each call; a whole call matches alike.
        std::vector<uint64_t> out, ofCalls;
        const trace::Counts n = rec.counts();
        rec.forEachBrief(n.first, n.end, [&](const trace::Brief &b) {
            if (f.matches(b))
                out.push_back(b.seq);
        });
        rec.forEach(n.first, n.end, [&](const trace::Call &c) {
            if (f.matches(c))
                ofCalls.push_back(c.seq);
        });
        EXPECT_EQ(ofCalls, out);
        return out;
    }
    trace::Recorder rec;
};

using Seqs = std::vector<uint64_t>;

} // namespace

TEST_F(WrappedRing, Filters)
{
    struct Case {
        const char *routine, *card, *status;
        Seqs seqs;
    };
    // A number matches the status value itself, so "0" gives the same rows as "OK".
    const Case cases[] = {
        {"", "", "All", {12, 13, 14, 15, 16, 17, 18, 19}},
        {"*devicetype*", "", "All", {12, 16}},
        {"*DEVICETYPE", "", "", {12, 16}},
        {"devicetype*", "", "All", {}},                // a glob matches the whole name
        {"_rvk_01_get_", "", "All", {12, 13, 16, 17}}, // a substring, any case
        {"VERSION", "", "All", {13, 17}},
        {"_RVK_01_*_ring", "", "All", {14, 18}},
        {"", "1", "All", {13, 15, 17, 19}}, // _TALLIX_ calls also have CardNo first
        {"", "0", "Failed", {}},
        {"", "", "Failed", {15}},
        {"", "", "failed", {15}},
        {"", "", "OK", {12, 13, 14, 16, 17, 18, 19}},
        {"", "", "25", {15}},
        {"", "", "0", {12, 13, 14, 16, 17, 18, 19}},
        {"*ring", "0", "OK", {14, 18}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.routine) + "|" + k.card + "|" + k.status);
        EXPECT_EQ(shown(k.routine, k.card, k.status), k.seqs);
    }
}

TEST(Filter, UnreadableCardIsInvalid)
{
    trace::Filter f;
    for (const char *text : {"x", "1x", "1.5"}) {
        f.setCard(text);
        EXPECT_FALSE(f.cardValid()) << text;
    }
    // The same filter is reused: an empty text clears the invalid state left by "1.5".
    f.setCard("");
    EXPECT_TRUE(f.cardValid());
}

TEST(Filter, GlobMatchesWholeNames)
{
    EXPECT_TRUE(trace::globMatch("*", ""));
    EXPECT_TRUE(trace::globMatch("a*b*c", "aXXbYYc"));
    // The star has to reach past the first c: it takes "bcb" and the last c matches. "abcb" does
    // not end in c, so it fails.
    EXPECT_TRUE(trace::globMatch("a*c", "abcbc"));
    EXPECT_FALSE(trace::globMatch("a*c", "abcb"));
    EXPECT_FALSE(trace::globMatch("*b", "abc"));
}
