/*
 * Turns a driver instance into a handle whose requests travel as messages over one socket, a lock
 * keeping each request paired with its reply. A handle starts with the open exchange and then
 * serves I/O controls and syncs until it is closed. Memory-list replies take an extra step: the
 * descriptor that came along is mapped and registered for write logging, and the reply's offsets
 * are rewritten as addresses, which stay valid until the close.
 */
#include "driver_file.h"

#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "abi/j904_endpoint.h"
#include "endpoint_socket.h"
#include "register_window.h"

namespace tallix::platform {

struct DriverFile {
    int fd = -1;
    std::mutex mu; // one request at a time on the socket
    // Separate from mu because mapping happens after deviceIoControl has released mu.
    std::mutex mapMu;
    std::vector<std::pair<void *, size_t>> mappings;
};

namespace {

constexpr size_t kMaxMapping = 64u << 20;

bool isMemoryList(uint32_t code)
{
    return code == 0x80002024 || code == 0x80002030 || code == 0x8000202c;
}

// On success f owns the mapping until closeDriverFile; fd stays the caller's to close.
uint8_t *mapShared(DriverFile *f, int fd, size_t &size)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0 || static_cast<size_t>(st.st_size) > kMaxMapping)
        return nullptr;
    size = static_cast<size_t>(st.st_size);
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return nullptr;
    std::lock_guard<std::mutex> g(f->mapMu);
    f->mappings.emplace_back(p, size);
    return static_cast<uint8_t *>(p);
}

// Replaces the offsets in a memory-list reply with addresses in this
// process; a record that cannot be mapped gets the address 0, which the
// device layer skips.
void mapMemoryList(DriverFile *f, uint8_t *out, uint32_t returned, int passedFd)
{
    uint8_t *base = nullptr;
    size_t size = 0;
    if (passedFd >= 0) {
        base = mapShared(f, passedFd, size);
        if (base)
            addLoggedMemory(base, size, f);
    }
    if (returned < 8)
        return;
    uint32_t count = out[0];
    if (count > 10)
        count = 10;
    for (uint32_t r = 0; r < count; ++r) {
        // Slots are 8 bytes and a record takes three: record 0 has its length at byte 16 and its
        // address at 24, record 1 at 40 and 48.
        size_t lengthSlot = 8 * (2 + 3 * r), mappedSlot = 8 * (3 + 3 * r);
        if (mappedSlot + 8 > returned)
            break;
        uint64_t mapped, length;
        std::memcpy(&mapped, out + mappedSlot, 8);
        std::memcpy(&length, out + lengthSlot, 8);
        uint64_t offset = mapped & ~j904abi::kMappedOffsetFlag;
        uint64_t address = 0;
        // Testing offset < size first keeps size - offset from wrapping. With size 0x10000 and
        // offset 0xF000, a length of 0x1000 fits and 0x1001 yields address 0.
        if ((mapped & j904abi::kMappedOffsetFlag) && base && offset < size && (length & 0xFFFFFFFF) <= size - offset)
            address = reinterpret_cast<uintptr_t>(base + offset);
        std::memcpy(out + mappedSlot, &address, 8);
    }
}

} // namespace

FileHandle openDriverFile(const char *objectName)
{
    int fd = connectEndpoint(objectName);
    if (fd < 0)
        return kInvalidFile;
    uint32_t returned = 0, status = 0;
    int passed = -1;
    if (!exchange(fd, j904abi::kOpenDevice, 0, nullptr, 0, nullptr, 0, &returned, &status, &passed) ||
        status != j904abi::kOk) {
        if (passed >= 0)
            ::close(passed);
        ::close(fd);
        return kInvalidFile;
    }
    if (passed >= 0)
        ::close(passed);
    auto *f = new DriverFile;
    f->fd = fd;
    return f;
}

void closeDriverFile(FileHandle f)
{
    if (!f)
        return;
    // Comes before munmap so that the registration does not outlive the pages. No other call may
    // still be using f, since its mutexes die with it.
    removeLoggedMemory(f);
    for (auto &[p, n] : f->mappings)
        ::munmap(p, n);
    ::close(f->fd);
    delete f;
}

bool deviceIoControl(FileHandle f, uint32_t code, const void *in, uint32_t inLength, void *out, uint32_t outLength,
                     uint32_t *returned)
{
    uint32_t got = 0, status = 0;
    int passed = -1;
    // Cleared first, so a failed request reports zero bytes.
    if (returned)
        *returned = 0;
    if (!f)
        return false;
    bool ok;
    {
        std::lock_guard<std::mutex> g(f->mu);
        ok = exchange(f->fd, j904abi::kIoControl, code, in, inLength, out, outLength, &got, &status, &passed);
    }
    // No answer at all (not a refusal): the driver is gone, and with it the
    // card behind the mapped windows.
    if (!ok)
        giveUpLoggedMemory(f);
    ok = ok && status == j904abi::kOk;
    if (ok && isMemoryList(code))
        mapMemoryList(f, static_cast<uint8_t *>(out), got, passed);
    if (passed >= 0)
        ::close(passed); // a mapping keeps the memory; the descriptor is not needed
    if (ok && returned)
        *returned = got;
    return ok;
}

// f must be an open handle. Waits its turn behind a running I/O control, as both share mu.
bool syncDriver(FileHandle f)
{
    uint32_t got = 0, status = 0;
    int passed = -1;
    std::lock_guard<std::mutex> g(f->mu);
    bool ok = exchange(f->fd, j904abi::kSync, 0, nullptr, 0, nullptr, 0, &got, &status, &passed);
    if (passed >= 0)
        ::close(passed);
    return ok && status == j904abi::kOk;
}

int driverSocket(FileHandle f)
{
    return f ? f->fd : -1;
}

} // namespace tallix::platform
