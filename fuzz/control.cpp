// The daemon's control socket: command lines (arguments separated by NUL, as
// the control client sends them; one command per line of the input) run
// against an in-process daemon that serves the default bench with a manual
// clock, reset before every input.
//
// A refused command changes nothing the control client can see (the bench,
// the digital-I/O cards, the model time); every reply fits one message.
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_check.h"
#include "server.h"
#include "wire.h"

namespace {

// More commands per input would mostly repeat what fewer reach.
constexpr size_t kMaxCommands = 8;

sim::Server &daemon()
{
    static sim::Server *server = [] {
        char dir[] = "/tmp/fuzz-control-XXXXXX";
        FUZZ_CHECK(::mkdtemp(dir) != nullptr);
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

std::string visible()
{
    std::string all, out;
    for (auto cmd : {std::vector<std::string>{"show"}, {"dio", "show"}, {"time"}}) {
        run(cmd, out);
        all += out;
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string out;
    FUZZ_CHECK(run({"default"}, out) == 0);
    FUZZ_CHECK(run({"clock", "manual"}, out) == 0);
    FUZZ_CHECK(run({"log-clear"}, out) == 0);

    std::string text(reinterpret_cast<const char *>(data), size);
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
        std::string before = visible();
        if (run(args, out) != 0) {
            FUZZ_CHECK(!out.empty());
            FUZZ_CHECK(visible() == before);
        }
    }
    return 0;
}
