// Writes a C file that replays a trace of one call of every routine of the
// description (discovery and scan among them), as "Copy as C" copies it.
#include <cstdio>
#include <memory>
#include <vector>

#include "trace_c_code.h"
#include "trace_calls.h"

int main()
{
    trace::Recorder rec;
    rec.open();
    for (int id = 0; id < cardapi_routine_count; ++id) {
        trace_test::FakeCall call(cardapi_routines[id]);
        rec.record(call.record(static_cast<int16_t>(id % 3)));
    }
    std::vector<trace::Call> calls;
    rec.forEach(0, rec.counts().end, [&](const trace::Call &c) { calls.push_back(c); });
    std::printf("#include \"cardapi/cardapi.h\"\n#include \"tallix.h\"\n\n"
                "void trace_callback(int16_t card, int16_t source);\nvoid trace_card_callback(uint32_t card_no);\n\n"
                "void replay(void)\n%s",
                trace::cCode(calls).c_str());
    return 0;
}
