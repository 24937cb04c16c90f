#include "binding.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "ui/action_aborted.h"

namespace cardlib {

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

double nowMs()
{
    return std::chrono::duration<double, std::milli>(Clock::now() - kStart).count();
}

std::mutex gMutex; // guards everything below except the fast-path atomics
// The observers as an immutable list: add and remove publish a new list, a
// call reads the current one without a lock or a copy. Replaced lists stay
// alive (a call on another thread may still walk one); they are few and
// small. Each list counts the calls walking it, so that removing an observer
// returns only when no call can still reach it: its owner may then go.
struct ObserverList {
    std::vector<std::pair<int, Observer>> entries;
    mutable std::atomic<int> walkers{0};
};
std::atomic<const ObserverList *> gObservers{nullptr};
std::vector<std::unique_ptr<const ObserverList>> gRetired;
// The list this thread's innermost call is walking: an observer that removes
// itself must not wait for its own call.
thread_local const ObserverList *tWalking = nullptr;
int gNextHandle = 1;
std::atomic<bool> gObserved{false};
std::vector<std::string> gDirs;
bool gSystem = true;
bool gDefaultPath = true;
std::map<std::string, void *> gHandles;
std::vector<std::atomic<void *>> &resolved()
{
    static std::vector<std::atomic<void *>> r(static_cast<size_t>(cardapi_routine_count));
    return r;
}

std::string programDir()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string p(buf, static_cast<size_t>(n));
    return p.substr(0, p.find_last_of('/'));
}

void *openLibrary(const std::string &file)
{
    auto it = gHandles.find(file);
    if (it != gHandles.end())
        return it->second;
    if (gDefaultPath) {
        gDirs = {programDir()};
        gDefaultPath = false;
    }
    std::string name = "lib" + file + ".so";
    void *h = nullptr;
    for (const std::string &d : gDirs) {
        if (d.empty())
            continue;
        h = ::dlopen((d + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h)
            break;
    }
    if (!h && gSystem)
        h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h)
        gHandles[file] = h; // a missing file is looked for again at the next call
    return h;
}

void *resolve(int id)
{
    void *f = resolved()[static_cast<size_t>(id)].load(std::memory_order_acquire);
    if (f)
        return f;
    std::lock_guard<std::mutex> g(gMutex);
    const cardapi_routine &r = cardapi_routines[id];
    if (void *h = openLibrary(r.file))
        f = ::dlsym(h, r.name);
    if (f)
        resolved()[static_cast<size_t>(id)].store(f, std::memory_order_release);
    return f;
}

void notify(const CallRecord &rec)
{
    // Count this call on the list, then make sure the list is still the
    // current one: a remover that published in between either sees the count
    // and waits, or this call moves on to the new list.
    const ObserverList *obs = gObservers.load();
    while (obs) {
        obs->walkers.fetch_add(1);
        if (gObservers.load() == obs)
            break;
        obs->walkers.fetch_sub(1);
        obs = gObservers.load();
    }
    if (!obs)
        return;
    const ObserverList *outer = tWalking;
    tWalking = obs;
    for (const auto &o : obs->entries)
        o.second(rec);
    tWalking = outer;
    obs->walkers.fetch_sub(1);
}

// Publishes a changed copy of the list (called under gMutex); returns the list it replaced.
template <class Change> const ObserverList *publish(Change change)
{
    const ObserverList *old = gObservers.load();
    auto next = std::make_unique<ObserverList>();
    if (old)
        next->entries = old->entries;
    change(next->entries);
    const bool any = !next->entries.empty();
    gObservers.store(next.get());
    gRetired.push_back(std::move(next));
    gObserved.store(any);
    return old;
}

} // namespace

int addObserver(Observer o)
{
    std::lock_guard<std::mutex> g(gMutex);
    int h = gNextHandle++;
    publish([&](auto &l) { l.emplace_back(h, std::move(o)); });
    return h;
}

void removeObserver(int handle)
{
    const ObserverList *old = nullptr;
    {
        std::lock_guard<std::mutex> g(gMutex);
        old = publish([&](auto &l) { std::erase_if(l, [&](const auto &e) { return e.first == handle; }); });
    }
    // Calls still walking the old list finish before the observer's owner may go.
    while (old && old->walkers.load() > (tWalking == old ? 1 : 0))
        std::this_thread::yield();
}

bool observed()
{
    return gObserved.load();
}

void setSearchPath(const std::vector<std::string> &dirs, bool systemPath)
{
    std::lock_guard<std::mutex> g(gMutex);
    gDirs = dirs;
    gSystem = systemPath;
    gDefaultPath = false;
    gHandles.clear(); // libraries stay loaded; only the lookup starts over
    for (auto &r : resolved())
        r.store(nullptr);
}

void forgetResolved()
{
    std::lock_guard<std::mutex> g(gMutex);
    gHandles.clear();
    for (auto &r : resolved())
        r.store(nullptr);
}

CallScope::CallScope(int id, void *const *args) : fn(resolve(id)), id_(id), args_(args), start_(-1)
{
    if (gObserved.load(std::memory_order_relaxed))
        start_ = nowMs();
}

int16_t CallScope::done(int16_t status)
{
    if (gObserved.load(std::memory_order_relaxed)) {
        if (start_ < 0) {
            notify({id_, &cardapi_routines[id_], args_, status, false, 0, 0, true});
        } else {
            const double end = nowMs();
            notify({id_, &cardapi_routines[id_], args_, status, false, start_, (end - start_) * 1000.0, false});
        }
    }
    return status;
}

int16_t CallScope::missing()
{
    const cardapi_routine &r = cardapi_routines[id_];
    if (gObserved.load(std::memory_order_relaxed))
        notify({id_, &r, args_, kCantFindLibrary, true, std::max(start_, 0.0), 0, start_ < 0});
    throw ui::ActionAborted{QString::fromLatin1("%1 not found in lib%2.so").arg(r.name, r.file)};
}

static void appendValue(std::string &s, int kind, const void *p)
{
    char b[40];
    switch (kind) {
    case CARDAPI_U8:
        std::snprintf(b, sizeof b, "%u", *static_cast<const uint8_t *>(p));
        break;
    case CARDAPI_I16:
        std::snprintf(b, sizeof b, "%d", *static_cast<const int16_t *>(p));
        break;
    case CARDAPI_U16:
        std::snprintf(b, sizeof b, "%u", *static_cast<const uint16_t *>(p));
        break;
    case CARDAPI_I32:
        std::snprintf(b, sizeof b, "%d", *static_cast<const int32_t *>(p));
        break;
    case CARDAPI_U32:
        std::snprintf(b, sizeof b, "%u", *static_cast<const uint32_t *>(p));
        break;
    case CARDAPI_F64:
        std::snprintf(b, sizeof b, "%g", *static_cast<const double *>(p));
        break;
    default:
        b[0] = 0;
    }
    s += b;
}

std::string describeArgs(const CallRecord &r)
{
    std::string s;
    for (int k = 0; k < r.routine->nparams; ++k) {
        const cardapi_param &p = r.routine->params[k];
        if (k)
            s += ", ";
        s += p.name;
        s += p.dir == CARDAPI_IN ? "=" : "=>";
        const void *a = r.args[k];
        if (!a) {
            s += "null";
        } else if (p.kind == CARDAPI_STR) {
            s += '"';
            s += static_cast<const char *>(a);
            s += '"';
        } else if (cardapi_is_callback(p.kind)) {
            s += *static_cast<void *const *>(a) ? "callback" : "null";
        } else if (p.kind == CARDAPI_TEXT) {
            s += r.missing ? "" : static_cast<const char *>(a);
        } else if (p.is_array) {
            int n = p.len_param < 0 ? p.fixed_len : 0;
            if (p.len_param >= 0) {
                const cardapi_param &lp = r.routine->params[p.len_param];
                int64_t v = 0;
                std::memcpy(&v, r.args[p.len_param], static_cast<size_t>(cardapi_elem_size(lp.kind)));
                n = static_cast<int>(v) + p.len_add;
            }
            s += '[';
            int size = cardapi_elem_size(p.kind);
            for (int i = 0; i < n && i < 16; ++i) {
                if (i)
                    s += ' ';
                appendValue(s, p.kind, static_cast<const char *>(a) + static_cast<size_t>(i) * size);
            }
            if (n > 16)
                s += " ...";
            s += ']';
        } else {
            appendValue(s, p.kind, a);
        }
    }
    return s;
}

} // namespace cardlib
