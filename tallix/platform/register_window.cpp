#include "register_window.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "abi/j904_endpoint.h"

namespace tallix::platform {

namespace {

struct LoggedMemory {
    uint8_t *base;
    size_t size;
    FileHandle file;
    j904abi::ShmHeader *header;
    j904abi::LogEntry *ring;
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

void append(LoggedMemory &m, const void *p, uint32_t width, uint32_t value)
{
    uint32_t cap = m.header->ringCapacity;
    uint64_t head = std::atomic_ref<uint64_t>(m.header->head).load(std::memory_order_relaxed);
    // A full ring waits for the driver to take it in; a write is never dropped
    // while the driver answers.
    while (head - std::atomic_ref<uint64_t>(m.header->tail).load(std::memory_order_acquire) >= cap)
        if (!syncDriver(m.file))
            return;
    j904abi::LogEntry e{static_cast<uint32_t>(static_cast<const uint8_t *>(p) - m.base), width, value, 0};
    std::memcpy(&m.ring[head % cap], &e, sizeof e);
    std::atomic_ref<uint64_t>(m.header->head).store(head + 1, std::memory_order_release);
}

} // namespace

uint32_t loadU32(const void *p)
{
    return *static_cast<const volatile uint32_t *>(p);
}
uint16_t loadU16(const void *p)
{
    return *static_cast<const volatile uint16_t *>(p);
}

void loadBlock(void *dst, const void *src, size_t n)
{
    auto *d = static_cast<uint8_t *>(dst);
    auto *s = static_cast<const volatile uint8_t *>(src);
    for (size_t i = 0; i < n; ++i)
        d[i] = s[i];
}

void storeU32(void *p, uint32_t v)
{
    std::lock_guard<std::mutex> g(logMutex);
    *static_cast<volatile uint32_t *>(p) = v;
    if (LoggedMemory *m = find(p))
        append(*m, p, 4, v);
}

void storeU16(void *p, uint16_t v)
{
    std::lock_guard<std::mutex> g(logMutex);
    *static_cast<volatile uint16_t *>(p) = v;
    if (LoggedMemory *m = find(p))
        append(*m, p, 2, v);
}

void storeBlock(void *dst, const void *src, size_t n)
{
    std::lock_guard<std::mutex> g(logMutex);
    auto *d = static_cast<volatile uint8_t *>(dst);
    auto *s = static_cast<const uint8_t *>(src);
    LoggedMemory *m = find(dst);
    // Whole aligned words where possible, single bytes at the ragged ends.
    size_t i = 0;
    while (i < n) {
        auto addr = reinterpret_cast<uintptr_t>(d + i);
        if (addr % 4 == 0 && n - i >= 4) {
            uint32_t w;
            std::memcpy(&w, s + i, 4);
            *reinterpret_cast<volatile uint32_t *>(const_cast<uint8_t *>(d + i)) = w;
            if (m)
                append(*m, const_cast<uint8_t *>(d + i), 4, w);
            i += 4;
        } else {
            d[i] = s[i];
            if (m)
                append(*m, const_cast<uint8_t *>(d + i), 1, s[i]);
            i += 1;
        }
    }
}

void addLoggedMemory(uint8_t *base, size_t size, FileHandle file)
{
    auto *h = reinterpret_cast<j904abi::ShmHeader *>(base);
    if (size < sizeof *h || h->magic != j904abi::kShmMagic || h->version != j904abi::kShmVersion)
        return;
    uint32_t cap = h->ringCapacity;
    if (cap == 0 || (cap & (cap - 1)) || h->ringOffset % alignof(j904abi::LogEntry) ||
        uint64_t(h->ringOffset) + uint64_t(cap) * sizeof(j904abi::LogEntry) > size)
        return;
    std::lock_guard<std::mutex> g(logMutex);
    logged.push_back({base, size, file, h, reinterpret_cast<j904abi::LogEntry *>(base + h->ringOffset)});
}

void removeLoggedMemory(FileHandle file)
{
    std::lock_guard<std::mutex> g(logMutex);
    std::erase_if(logged, [&](const LoggedMemory &m) { return m.file == file; });
}

} // namespace tallix::platform
