// The daemon's control socket: command lines (arguments separated by NUL, as
// the control client sends them; one command per line of the input) run
// against an in-process daemon that serves the default bench with a manual
// clock, reset before every input.
//
// A refused command changes nothing the control client can see (the bench,
// the digital-I/O cards, the model time); every reply fits one message.
#include <bit>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_check.h"
#include "server.h"
#include "wire.h"

namespace {

// More commands per input would mostly repeat what fewer reach.
constexpr size_t kMaxCommands = 6;

sim::Server &daemon()
{
    static sim::Server *server = [] {
        std::string dir = fuzz::scratchDir("/tmp/fuzz-control");
        FUZZ_CHECK(!dir.empty());
        auto *s = new sim::Server(dir);
        std::string why;
        if (!s->start(why)) {
            std::printf("cannot start the daemon: %s\n", why.c_str());
            std::abort();
        }
        return s;
    }();
    return *server;
}

int run(const std::vector<std::string> &args, std::string &out)
{
    out.clear();
    int rc = daemon().control(args, out);
    FUZZ_CHECK(rc >= 0 && rc <= 255); // travels as one byte
    FUZZ_CHECK(1 + out.size() + 2 <= wire::kMaxMessage);
    return rc;
}

// What the control client can see and change of the bench, field by field
// ("show" would say it too, but costs milliseconds), and the digital-I/O cards.
std::string visible()
{
    std::string all;
    auto add = [&](auto v) {
        if constexpr (std::is_floating_point_v<decltype(v)>)
            all += std::to_string(std::bit_cast<uint64_t>(v)); // exact, and cheap beside printing 1e300
        else
            all += std::to_string(v);
        all += ',';
    };
    daemon().withBench([&](const sim::Bench &b) {
        add(static_cast<int>(b.clockMode));
        add(b.quantumUs);
        add(b.nowUs());
        for (const sim::MotionCard &c : b.cards) {
            for (auto v : {c.cardNo, c.version, c.busInitError, c.ringError, c.versionError, c.deviceTableError,
                           c.alarmCode, c.connectStatus})
                add(v);
            for (auto v : {c.cycleTimeUs, c.dioIn, c.dioOut, c.sdoRetry, c.mailboxErrors})
                add(v);
            add(c.bootFails);
            add(c.running);
            add(c.cycleIrqNodes);
            for (const sim::Slave &s : c.slaves) {
                add(s.present);
                add(s.deviceType);
                add(s.identity);
                add(s.version);
                add(s.intStatus);
                add(s.intCount);
                for (const auto &[index, words] : s.objects)
                    for (int16_t w : words)
                        add(index * 65536 + w);
                for (const auto &[key, value] : s.params)
                    add(value);
                for (const sim::Axis &a : s.axes) {
                    const sim::AxisSettings &st = a.set;
                    for (double v :
                         {st.pulsesPerRev, st.home, st.followingLimit, st.pel.value_or(-1e300), st.mel.value_or(-1e300),
                          st.softPlus.value_or(-1e300), st.softMinus.value_or(-1e300)})
                        add(v);
                    add(st.diExtra);
                    add(a.stalled);
                    add(a.alarm);
                    add(a.statusBits);
                    add(a.svon);
                }
            }
        }
        for (const sim::SecondCard &c : b.secondCards) {
            for (auto v : {c.cardNo, c.version, c.initStatus})
                add(v);
            for (int32_t v : c.intStatus)
                add(v);
        }
        return 0;
    });
    std::string out;
    run({"dio", "show"}, out);
    return all + out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string out;
    // Back to the default bench unless the last input's commands were all
    // refused (and so, as checked, left it as it was): a reset costs
    // milliseconds, most inputs are refused.
    static bool changed = true;
    if (changed) {
        FUZZ_CHECK(run({"default"}, out) == 0);
        FUZZ_CHECK(run({"clock", "manual"}, out) == 0);
        FUZZ_CHECK(run({"log-clear"}, out) == 0);
        changed = false;
    }

    std::string text(reinterpret_cast<const char *>(data), size);
    // What the client sees, taken again only after a command that succeeded
    // (a refused one must have left it as it was).
    std::string seen = visible();
    size_t start = 0;
    for (size_t n = 0; n < kMaxCommands && start <= text.size(); ++n) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The daemon's own split of a control message.
        std::vector<std::string> args;
        std::string cur;
        for (size_t i = start; i < end; ++i) {
            if (text[i] == 0) {
                args.push_back(cur);
                cur.clear();
            } else {
                cur += text[i];
            }
        }
        if (!cur.empty())
            args.push_back(cur);
        start = end + 1;
        // A real-time clock would make the outcome depend on the machine's speed.
        if (!args.empty() && args[0] == "clock" && args.size() > 1 && args[1] == "real")
            continue;
        if (run(args, out) == 0) {
            changed = true;
            seen = visible();
            continue;
        }
        FUZZ_CHECK(!out.empty());
        FUZZ_CHECK(visible() == seen);
    }
    return 0;
}
