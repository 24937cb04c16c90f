/*
 * Checks the C text generated from recorded calls. FakeCall objects built from routine
 * descriptions go through a real recorder, and the calls read back are turned into one block,
 * which the tests compare or search for fragments. Values that a test leaves unset come from
 * FakeCall's defaults, which is why 3, 2.5 and "cfg/ring.txt" turn up in the expected text.
 */
#include <gtest/gtest.h>

#include "trace_c_code.h"
#include "trace_calls.h"

using trace_test::FakeCall;
using trace_test::routine;

namespace {

// Records the calls with one shared status and reads them back from sequence number 0 to the end,
// so cCode() gets the recorder's copies in call order.
std::string codeOf(const std::vector<const FakeCall *> &calls, int16_t status = 0)
{
    trace::Recorder rec;
    rec.open();
    for (const FakeCall *c : calls)
        rec.record(c->record(status));
    std::vector<trace::Call> out;
    rec.forEach(0, rec.counts().end, [&](const trace::Call &c) { out.push_back(c); });
    return trace::cCode(out);
}

// The block without its opening comment and the closing lines.
std::string body(const std::string &code)
{
    // 16 is the length of the searched line with its newline, so the body starts on the line after
    // it.
    const size_t from = code.find("    int rc = 0;\n") + 16;
    return code.substr(from, code.find("    (void)rc;") - from);
}

} // namespace

TEST(CCode, BlockSaysWhereItCompiles)
{
    FakeCall call(routine("_RVK_01_initial_bus2"));
    const std::string code = codeOf({&call});
    EXPECT_EQ(code.rfind("{\n    /* ", 0), 0u);
    EXPECT_NE(code.find("\"cardapi/cardapi.h\""), std::string::npos);
    EXPECT_NE(code.find("void trace_callback(int16_t card, int16_t source);"), std::string::npos);
    EXPECT_NE(code.find("void trace_card_callback(uint32_t card_no);"), std::string::npos);
    EXPECT_EQ(code.substr(code.size() - 2), "}\n");
}

TEST(CCode, GoldenPerParameterKind)
{
    struct Case {
        const char *routine;
        std::map<std::string, int64_t> values;
        const char *text;
    };
    // The cases differ in what reaches the C text: 4000000000 exceeds 2147483647 and carries the u
    // suffix, an output gets a numbered variable and its traced value in the comment, a callback
    // becomes the name of a declared function, and _TALLIX_close has no rc assignment.
    const Case cases[] = {
        {"_RVK_01_initial_bus2", {}, "    rc = _RVK_01_initial_bus2();\n    /* traced: 0 ERR_NoError */\n"},
        {"_RVK_01_get_card_version",
         {{"CardNo", 0}},
         "    int16_t Version_1;\n    rc = _RVK_01_get_card_version(0, &Version_1);\n"
         "    /* traced: 0 ERR_NoError; Version=3 */\n"},
        {"_RVK_01_dword_read",
         {{"CardNo", 1}, {"Address", 4000000000}},
         "    uint32_t Value_1;\n    rc = _RVK_01_dword_read(1, 4000000000u, &Value_1);\n"
         "    /* traced: 0 ERR_NoError; Value=3 */\n"},
        {"_TALLIX_open_card",
         {},
         "    uint8_t CardCount_1;\n    rc = _TALLIX_open_card(&CardCount_1);\n    /* traced: 0 OK; CardCount=3 */\n"},
        {"_TALLIX_close", {}, "    _TALLIX_close();\n    /* traced: 0 OK */\n"},
        {"_RVK_01_link_interrupt",
         {},
         "    rc = _RVK_01_link_interrupt(3, trace_callback);\n    /* traced: 0 ERR_NoError */\n"},
        {"_TALLIX_link_interrupt",
         {{"CardNo", 2}},
         "    rc = _TALLIX_link_interrupt(2, trace_card_callback);\n    /* traced: 0 OK */\n"},
        {"_RVK_01_save_device_info",
         {{"Family", -1}},
         "    rc = _RVK_01_save_device_info(-1, \"cfg/ring.txt\");\n    /* traced: 0 ERR_NoError */\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.routine);
        FakeCall call(routine(k.routine), k.values);
        EXPECT_EQ(body(codeOf({&call})), k.text);
    }
}

TEST(CCode, ArraysAtFullLengthAndCutOnesPadded)
{
    FakeCall small(routine("_RVK_01_start_v3_msbrline_move"), {{"AxisCount", 2}});
    const std::string s = codeOf({&small});
    EXPECT_NE(s.find("    int16_t NodeIDs_1[2] = {1, 2};\n"), std::string::npos);
    EXPECT_NE(s.find("(3, 2, NodeIDs_1, SlotIDs_1, 3, TargetPoint1_1, TargetPoint2_1, 3, 2.5, 2.5,"),
              std::string::npos);
    // 64 of the 100 values are kept. The array is still declared with 100 elements, so C sets the
    // other 36 to zero.
    FakeCall big(routine("_RVK_01_start_v3_msbrline_move"), {{"AxisCount", 100}});
    const std::string b = codeOf({&big});
    EXPECT_NE(b.find("    int32_t TargetPoint1_1[100] = {1, 2, "), std::string::npos);
    EXPECT_NE(b.find(", 64}; /* cut at 64 of 100 values: the rest are zeros */"), std::string::npos);
}

TEST(CCode, NamesAreUniquePerRowAndStatusIsInTheComment)
{
    FakeCall a(routine("_RVK_01_get_card_version"));
    // Without the row number in the name, the same call twice would declare Version twice in one
    // block.
    const std::string code = codeOf({&a, &a}, 25);
    EXPECT_NE(code.find("int16_t Version_1;"), std::string::npos);
    EXPECT_NE(code.find("int16_t Version_2;"), std::string::npos);
    EXPECT_NE(code.find("/* traced: 25 ERR_start_ring_first; Version=3 */"), std::string::npos);
}

TEST(CCode, StringsAreEscapedAndCommentsStayClosed)
{
    FakeCall call(routine("_RVK_01_slave_match"), {}, "a\"b\\c*/?\n");
    const std::string code = codeOf({&call});
    // Octal escapes have at most three digits, so a following character can't run into these, and
    // an escaped question mark can't start a trigraph.
    EXPECT_NE(code.find("\"a\\\"b\\\\c*/\\077\\012\""), std::string::npos);
}
