/*
 * Checks the text shown in the trace columns: argument and result lists, status names and the
 * fixed cells. Calls are faked from routine descriptions, recorded and read back before they are
 * formatted, so the tests cover what the recorder keeps as well as how it is written. Where a test
 * sets no value, FakeCall's defaults show up, such as 3 for an integer, 2.5 for a double and 1, 2,
 * 3 for an array.
 */
#include <gtest/gtest.h>

#include "trace_calls.h"
#include "trace_format.h"

using trace::Call;
using trace_test::FakeCall;
using trace_test::routine;

namespace {

// The recorder is new, so the call has sequence number 0. The recorder, and in some uses the
// FakeCall too, is gone when the result is formatted, so Call has to hold its own copies of the
// values.
Call roundTrip(const FakeCall &call, int16_t status = 0, bool missing = false)
{
    trace::Recorder rec;
    rec.open();
    rec.record(call.record(status, missing));
    Call c;
    EXPECT_TRUE(rec.read(0, c));
    return c;
}

// A routine of every parameter kind the tables use; text buffers and in-out
// values have none yet, so a description of their own shows them.
const cardapi_param kTextParams[] = {{"CardNo", CARDAPI_I16, CARDAPI_IN, 0, -1, 0, 0},
                                     {"Size", CARDAPI_I16, CARDAPI_IN, 0, -1, 0, 0},
                                     {"Text", CARDAPI_TEXT, CARDAPI_OUT, 1, 1, 0, 0},
                                     {"Level", CARDAPI_F64, CARDAPI_INOUT, 0, -1, 0, 0}};
// The 4 has to match the number of entries in kTextParams.
const cardapi_routine kTextRoutine = {"_test_get_text", "PCI_RVK", 4, 0, kTextParams};
// An array of count + 1 values.
const cardapi_param kPlusOneParams[] = {{"Count", CARDAPI_U16, CARDAPI_IN, 0, -1, 0, 0},
                                        {"Values", CARDAPI_I32, CARDAPI_IN, 1, 0, 0, 1}};
const cardapi_routine kPlusOneRoutine = {"_test_set_table", "PCI_RVK", 2, 0, kPlusOneParams};

} // namespace

TEST(Format, EveryParameterKind)
{
    struct Case {
        const cardapi_routine *r;
        std::map<std::string, int64_t> values;
        const char *args, *outs;
    };
    // Inputs are expected in args and outputs in outs. Level is in-out and listed among the
    // outputs alone; 4000000000 and -2 show that unsigned and signed values keep their meaning.
    const Case cases[] = {
        {&routine("_RVK_01_get_card_version"), {{"CardNo", 0}}, "CardNo=0", "Version=3"},
        {&routine("_RVK_01_dword_read"), {{"Address", 4000000000}}, "CardNo=3, Address=4000000000", "Value=3"},
        {&routine("_TALLIX_open_card"), {}, "", "CardCount=3"},
        {&routine("_RVK_01_link_interrupt"), {}, "CardNo=3, Handler=callback", ""},
        {&routine("_RVK_01_slave_match"),
         {},
         "CardNo=3, Enable=3, ModulePath=\"cfg/ring.txt\", Option1=3, Option2=3",
         ""},
        {&routine("_RVK_01_get_dsp_intext4cnt"), {{"CardNo", -2}}, "CardNo=-2", "D1=3, D2=3, D3=3, D4=3"},
        {&kTextRoutine, {{"Size", 8}}, "CardNo=3, Size=8", "Text=\"text\", Level=2.5"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.r->name);
        FakeCall call(*k.r, k.values);
        Call c = roundTrip(call);
        EXPECT_EQ(trace::values(c, false), k.args);
        EXPECT_EQ(trace::values(c, true), k.outs);
    }
}

TEST(Format, ArraysCountPlusOneAndCuts)
{
    const cardapi_routine &r = routine("_RVK_01_start_v3_msbrline_move");
    Call small = roundTrip(FakeCall(r, {{"AxisCount", 3}}));
    EXPECT_NE(trace::values(small, false).find("NodeIDs=[1 2 3], SlotIDs=[1 2 3]"), std::string::npos);
    EXPECT_EQ(trace::values(roundTrip(FakeCall(kPlusOneRoutine, {{"Count", 3}})), false), "Count=3, Values=[1 2 3 4]");
    EXPECT_EQ(trace::values(roundTrip(FakeCall(kPlusOneRoutine, {{"Count", 0}})), false), "Count=0, Values=[1]");
    // 50000 fits an unsigned 16-bit count but not a signed one. The full length, 50001, is kept
    // although the list stops at 64 values, so the cut text can state it.
    Call big = roundTrip(FakeCall(kPlusOneRoutine, {{"Count", 50000}}));
    EXPECT_EQ(big.values[1].full, 50001u);
    const std::string args = trace::values(big, false);
    EXPECT_EQ(args.rfind("Count=50000, Values=[1 2 3 4 ", 0), 0u);
    const std::string tail = " 62 63 64 …(50001)]";
    EXPECT_EQ(args.substr(args.size() - tail.size()), tail);
    // Text is cut at 256 characters, here from 300, and the original length follows in brackets.
    Call cutText = roundTrip(FakeCall(routine("_RVK_01_slave_match"), {}, std::string(300, 'a')));
    EXPECT_NE(trace::values(cutText, false).find("\"" + std::string(256, 'a') + "\"…(300)"), std::string::npos);
}

TEST(Format, StatusNamesPerLibraryFile)
{
    struct Case {
        const char *routine;
        int16_t status;
        bool missing;
        const char *text;
    };
    // Status 25 has a name for _RVK_01_start_ring and none for _TALLIX_open_card, where the number
    // stands alone, as 999 does. A missing routine reads 903 in both libraries, although the
    // status passed is 0.
    const Case cases[] = {
        {"_RVK_01_open", 0, false, "0 ERR_NoError"},
        {"_RVK_01_start_ring", 25, false, "25 ERR_start_ring_first"},
        {"_n750_open", 0, false, "0 ERR_NoError"},
        {"_TALLIX_open_card", 3, false, "3 NoDevice"},
        {"_TALLIX_open_card", 25, false, "25"},
        {"_RVK_01_open", 999, false, "999"},
        {"_RVK_01_open", 0, true, "903 ERR_CantFindDLL (missing)"},
        {"_TALLIX_open_card", 0, true, "903 ERR_CantFindDLL (missing)"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.routine);
        Call c = roundTrip(FakeCall(routine(k.routine)), k.status, k.missing);
        EXPECT_EQ(trace::statusText(c), k.text);
        // A missing routine counts as failed even with status 0.
        EXPECT_EQ(trace::failed(c), k.status != 0 || k.missing);
    }
}

TEST(Format, CellsOfTheFixedColumns)
{
    // A call already running when the trace began has no start or duration to show.
    struct Case {
        bool startedBefore;
        const char *time, *duration;
    };
    for (Case k : {Case{false, "1.500000", "12.2"}, Case{true, "before", "unknown"}}) {
        SCOPED_TRACE(k.time);
        FakeCall call(routine("_RVK_01_get_card_version"), {{"CardNo", 0}});
        cardlib::CallRecord r = call.record();
        r.startedBefore = k.startedBefore;
        trace::Recorder rec;
        rec.open();
        rec.record(r);
        Call c;
        ASSERT_TRUE(rec.read(0, c));
        // The first cell is 1 for sequence number 0, so the shown number counts from 1. The time
        // and duration entries are replaced per case below.
        const char *expected[] = {
            "1", "1.500000", "_RVK_01_get_card_version", "CardNo=0", "Version=3", "0 ERR_NoError", "12.2"};
        expected[trace::ColTime] = k.time;
        expected[trace::ColDuration] = k.duration;
        for (int col = 0; col < trace::ColumnCount; ++col)
            EXPECT_EQ(trace::cell(c, col), expected[col]) << trace::columnTitle(col);
    }
    EXPECT_STREQ(trace::columnTitle(trace::ColDuration), "Duration (µs)");
}
