// The stand-in libraries' side of the bench: every routine is forwarded to
// the cardsim daemon over a Unix socket; interrupt callbacks come back on a
// notification thread of the library's own.
//
// Without a daemon the libraries behave like a PC without cards: the open
// routines report zero cards with status 0, everything else fails. No call
// waits longer than a second.

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "cardapi/desc.h"
#include "wire.h"

extern "C" const char cardsim_library_file[];

namespace {

constexpr int kTimeoutMs = 1000;
// How long a caller polls for the reply before it sleeps on the socket: the
// bench answers a status query in a few microseconds, far less than a
// sleep and wake-up cost on a busy machine.
constexpr int kReplySpinUs = 200;

void setTimeouts(int fd, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Opens a connection to the daemon and introduces it; -1 when there is none.
int connectBench(uint8_t role)
{
    std::string path = wire::cardsSocket(wire::runDir());
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path)
        return -1;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    setTimeouts(fd, kTimeoutMs);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    std::vector<uint8_t> hello;
    wire::putU32(hello, static_cast<uint32_t>(getpid()));
    hello.push_back(role);
    size_t n = std::strlen(cardsim_library_file);
    hello.push_back(static_cast<uint8_t>(n));
    hello.insert(hello.end(), cardsim_library_file, cardsim_library_file + n);
    if (!wire::sendMessage(fd, wire::kHello, hello.data(), hello.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One connection per calling thread, so that a callback that calls back into
// the library never waits for the thread it interrupted.
struct Connection {
    int fd = -1;
    std::vector<uint8_t> out, in;
    wire::Reader reader;
    ~Connection()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void drop()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        reader.reset();
    }
};

thread_local Connection tConn;

// Callbacks linked through this library, by (link routine, card).
std::mutex gCbMutex;
std::map<std::pair<int, int>, cardapi_callback> gCallbacks;

std::atomic<bool> gStop{false};
std::mutex gThreadMutex;
// A pointer, not an object: static destructors run before the library's
// destructor function, and a joinable std::thread destroyed first aborts.
std::thread *gNotifier = nullptr;

void notifierLoop()
{
    int fd = -1;
    std::vector<uint8_t> body;
    while (!gStop.load()) {
        if (fd < 0) {
            fd = connectBench(1);
            if (fd < 0) {
                for (int i = 0; i < 10 && !gStop.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
        }
        uint16_t type = 0;
        if (!wire::sendMessage(fd, wire::kWaitEvents, nullptr, 0) || !wire::readMessage(fd, type, body) ||
            type != wire::kWaitEvents || body.size() < 2) {
            ::close(fd);
            fd = -1;
            continue;
        }
        uint16_t n = wire::getU16(body.data());
        if (body.size() < 2 + size_t(n) * 6)
            continue;
        for (uint16_t i = 0; i < n; ++i) {
            const uint8_t *e = body.data() + 2 + size_t(i) * 6;
            int link = wire::getU16(e);
            int16_t card = static_cast<int16_t>(wire::getU16(e + 2));
            int16_t source = static_cast<int16_t>(wire::getU16(e + 4));
            cardapi_callback cb = nullptr;
            {
                std::lock_guard<std::mutex> g(gCbMutex);
                auto it = gCallbacks.find({link, card});
                if (it != gCallbacks.end())
                    cb = it->second;
            }
            if (cb && !gStop.load())
                cb(card, source);
        }
    }
    if (fd >= 0)
        ::close(fd);
}

void ensureNotifier()
{
    std::lock_guard<std::mutex> g(gThreadMutex);
    if (!gNotifier && !gStop.load())
        gNotifier = new std::thread(notifierLoop);
}

__attribute__((destructor)) void stopNotifier()
{
    gStop.store(true);
    std::lock_guard<std::mutex> g(gThreadMutex);
    if (gNotifier) {
        gNotifier->join();
        delete gNotifier;
        gNotifier = nullptr;
    }
}

bool isOpenRoutine(const cardapi_routine &r)
{
    size_t n = std::strlen(r.name);
    return n > 5 && std::strcmp(r.name + n - 5, "_open") == 0 && r.nparams == 1 && r.params[0].dir == CARDAPI_OUT;
}

int16_t noBench(const cardapi_routine &r, void *const *args)
{
    if (isOpenRoutine(r)) {
        if (args[0])
            std::memset(args[0], 0, cardapi_elem_size(r.params[0].kind));
        return 0;
    }
    return wire::kNoBench;
}

// The callback a link routine installs, keyed (routine, card); the card
// number is the first argument by convention.
struct Link {
    bool any = false;
    std::pair<int, int> key;
    cardapi_callback cb = nullptr;
};

Link linkOf(int id, void *const *args)
{
    const cardapi_routine &r = cardapi_routines[id];
    Link l;
    for (int k = 0; k < r.nparams; ++k) {
        if (r.params[k].kind != CARDAPI_CB)
            continue;
        int card = r.params[0].kind == CARDAPI_I16 ? *static_cast<int16_t *>(args[0]) : 0;
        l = {true, {id, card}, *static_cast<cardapi_callback *>(args[k])};
    }
    return l;
}

// Installs a link's callback before the call goes out, so that an interrupt
// raised right after the bench linked it finds it; returns what it replaced.
cardapi_callback installCallback(const Link &l)
{
    std::lock_guard<std::mutex> g(gCbMutex);
    auto it = gCallbacks.find(l.key);
    cardapi_callback old = it == gCallbacks.end() ? nullptr : it->second;
    if (l.cb)
        gCallbacks[l.key] = l.cb;
    else
        gCallbacks.erase(l.key);
    return old;
}

int16_t exchange(int id, void *const *args, Connection &c);

} // namespace

extern "C" __attribute__((visibility("hidden"))) int16_t cardsim_forward(int id, void *const *args)
{
    Connection &c = tConn;
    if (!wire::encodeCall(id, args, c.out))
        return wire::kTooLarge;
    Link link = linkOf(id, args);
    if (link.any) {
        cardapi_callback old = installCallback(link);
        int16_t st = exchange(id, args, c);
        if (st != 0) // the bench did not link it: the old callback stands
            installCallback({true, link.key, old});
        else if (link.cb)
            ensureNotifier();
        return st;
    }
    return exchange(id, args, c);
}

namespace {

int16_t exchange(int id, void *const *args, Connection &c)
{
    const cardapi_routine &r = cardapi_routines[id];
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (c.fd < 0) {
            c.fd = connectBench(0);
            if (c.fd < 0)
                return noBench(r, args);
        }
        if (!wire::writeAll(c.fd, c.out.data(), c.out.size())) {
            // A daemon restarted since the last call: try once on a new connection.
            c.drop();
            continue;
        }
        uint16_t type = 0;
        if (!c.reader.next(c.fd, type, c.in, kReplySpinUs) || type != wire::kCall) {
            // The daemon died or hung during the call: answer as without one.
            c.drop();
            return noBench(r, args);
        }
        return wire::decodeReply(id, args, c.in.data(), c.in.size());
    }
    return noBench(r, args);
}

} // namespace
