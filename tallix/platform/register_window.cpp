#include "register_window.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "abi/j904_endpoint.h"

namespace tallix::platform {

namespace {

// The ring's place and size are taken once, when the memory is registered:
// a driver that changes its header later must not move the client's stores.
struct LoggedMemory {
    uint8_t *base;
    size_t size;
    FileHandle file;
    j904abi::ShmHeader *header;
    j904abi::LogEntry *ring;
    uint32_t capacity;
    uint64_t head;     // only this process appends: its own count is the truth
    bool lost = false; // a request on the file failed, or the driver's tail is impossible
};

// Stores come from the library's threads under its lock, but the log is
// guarded on its own so that its order never depends on the callers.
std::mutex logMutex;
std::vector<LoggedMemory> logged;

LoggedMemory *find(const void *p)
{
    auto *b = static_cast<const uint8_t *>(p);
    for (LoggedMemory &m : logged)
        if (b >= m.base && b < m.base + m.size)
            return &m;
    return nullptr;
}

// The entries the driver has taken in. It takes in only what was appended,
// so a tail ahead of head, or further behind than the ring holds, is a
// driver gone wrong: the window is given up.
bool tail(LoggedMemory &m, uint64_t &t)
{
    t = std::atomic_ref<uint64_t>(m.header->tail).load(std::memory_order_acquire);
    if (t > m.head || m.head - t > m.capacity)
        m.lost = true;
    return !m.lost;
}

bool givenUp(const LoggedMemory &m)
{
    return m.lost || std::atomic_ref<uint32_t>(m.header->state).load(std::memory_order_acquire) != j904abi::kShmServed;
}

// Asks the driver to take in the log; a driver that does not answer has
// given the card up.
bool sync(LoggedMemory &m)
{
    if (!syncDriver(m.file))
        m.lost = true;
    return !givenUp(m);
}

// Before an access: false when the window is given up; for a load, also
// waits until the driver took in every store made so far.
bool ready(LoggedMemory *m, bool load)
{
    if (!m)
        return true;
    if (givenUp(*m))
        return false;
    uint64_t t;
    if (!tail(*m, t))
        return false;
    return !load || t == m->head || sync(*m);
}

// When a store is made, as the driver reads its stamp: the low 32 bits of
// CLOCK_MONOTONIC in µs; 0 when the driver takes no stamps (a clock read
// costs up to a system call on some virtual machines).
uint32_t stampNow(const LoggedMemory *m)
{
    if (!m || std::atomic_ref<uint32_t>(m->header->stamped).load(std::memory_order_relaxed) != 1)
        return 0;
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u);
}

bool append(LoggedMemory &m, const void *p, uint32_t width, uint32_t value, uint32_t stamp)
{
    uint64_t h = m.head, t;
    // A full ring waits for the driver to take it in; a write is never dropped
    // while the driver answers.
    for (;;) {
        if (!tail(m, t))
            return false;
        if (h - t < m.capacity)
            break;
        if (!sync(m))
            return false;
    }
    j904abi::LogEntry e{static_cast<uint32_t>(static_cast<const uint8_t *>(p) - m.base), width, value, stamp};
    std::memcpy(&m.ring[h & (m.capacity - 1)], &e, sizeof e);
    m.head = h + 1;
    std::atomic_ref<uint64_t>(m.header->head).store(m.head, std::memory_order_release);
    return true;
}

template <class T> bool store(void *p, T v)
{
    std::lock_guard<std::mutex> g(logMutex);
    LoggedMemory *m = find(p);
    if (!ready(m, false))
        return false;
    *static_cast<volatile T *>(p) = v;
    return !m || append(*m, p, sizeof(T), v, stampNow(m));
}

template <class T> bool load(const void *p, T &v)
{
    std::lock_guard<std::mutex> g(logMutex);
    if (!ready(find(p), true))
        return false;
    v = *static_cast<const volatile T *>(p);
    return true;
}

} // namespace

bool loadU32(const void *p, uint32_t &v)
{
    return load(p, v);
}

bool loadU16(const void *p, uint16_t &v)
{
    return load(p, v);
}

bool loadBlock(void *dst, const void *src, size_t n)
{
    std::lock_guard<std::mutex> g(logMutex);
    if (!ready(find(src), true))
        return false;
    auto *d = static_cast<uint8_t *>(dst);
    auto *s = static_cast<const volatile uint8_t *>(src);
    for (size_t i = 0; i < n; ++i)
        d[i] = s[i];
    return true;
}

bool storeU32(void *p, uint32_t v)
{
    return store(p, v);
}

bool storeU16(void *p, uint16_t v)
{
    return store(p, v);
}

bool storeBlock(void *dst, const void *src, size_t n)
{
    std::lock_guard<std::mutex> g(logMutex);
    auto *d = static_cast<volatile uint8_t *>(dst);
    auto *s = static_cast<const uint8_t *>(src);
    LoggedMemory *m = find(dst);
    if (!ready(m, false))
        return false;
    // Whole aligned words where possible, single bytes at the ragged ends.
    uint32_t stamp = stampNow(m);
    size_t i = 0;
    while (i < n) {
        auto addr = reinterpret_cast<uintptr_t>(d + i);
        bool logged = true;
        if (addr % 4 == 0 && n - i >= 4) {
            uint32_t w;
            std::memcpy(&w, s + i, 4);
            *reinterpret_cast<volatile uint32_t *>(const_cast<uint8_t *>(d + i)) = w;
            logged = !m || append(*m, const_cast<uint8_t *>(d + i), 4, w, stamp);
            i += 4;
        } else {
            d[i] = s[i];
            logged = !m || append(*m, const_cast<uint8_t *>(d + i), 1, s[i], stamp);
            i += 1;
        }
        if (!logged)
            return false;
    }
    return true;
}

void addLoggedMemory(uint8_t *base, size_t size, FileHandle file)
{
    auto *h = reinterpret_cast<j904abi::ShmHeader *>(base);
    if (size < sizeof *h || h->magic != j904abi::kShmMagic || h->version != j904abi::kShmVersion)
        return;
    // Each read once: what is checked is what is used.
    uint32_t cap = std::atomic_ref<uint32_t>(h->ringCapacity).load(std::memory_order_relaxed);
    uint32_t offset = std::atomic_ref<uint32_t>(h->ringOffset).load(std::memory_order_relaxed);
    if (cap == 0 || (cap & (cap - 1)) || offset % alignof(j904abi::LogEntry) ||
        uint64_t(offset) + uint64_t(cap) * sizeof(j904abi::LogEntry) > size)
        return;
    uint64_t head = std::atomic_ref<uint64_t>(h->head).load(std::memory_order_relaxed);
    std::lock_guard<std::mutex> g(logMutex);
    logged.push_back({base, size, file, h, reinterpret_cast<j904abi::LogEntry *>(base + offset), cap, head});
}

void removeLoggedMemory(FileHandle file)
{
    std::lock_guard<std::mutex> g(logMutex);
    std::erase_if(logged, [&](const LoggedMemory &m) { return m.file == file; });
}

void giveUpLoggedMemory(FileHandle file)
{
    std::lock_guard<std::mutex> g(logMutex);
    for (LoggedMemory &m : logged)
        if (m.file == file)
            m.lost = true;
}

} // namespace tallix::platform
