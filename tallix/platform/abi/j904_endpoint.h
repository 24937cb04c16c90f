// The J904 driver's interface on Linux, as TALLIX's platform layer uses it
// and the simulated driver offers it. Header only, no dependencies: it is
// part of the platform layer, and the bench includes it from here.
//
// Endpoints. Each driver object is a Unix SOCK_SEQPACKET socket in the bench's
// run directory, named after the driver's object name without its namespace
// prefix: "\\.\TALLIXW3" is <run dir>/TALLIXW3 and "Global\TALLIXWEvt3E0" is
// <run dir>/TALLIXWEvt3E0.
//
// Messages. A request is a RequestHeader and inLength bytes; the reply is a
// ReplyHeader and outLength bytes, possibly with one file descriptor attached
// (SCM_RIGHTS). A device endpoint takes kOpenDevice first (one open handle per
// instance at a time), then kIoControl requests with the driver's codes and
// buffer layouts, and kSync. An event endpoint answers kOpenEvent with the
// card's interrupt eventfd: the driver adds to it when the card interrupts;
// the event counts as set while the count is non-zero and reading resets it.
//
// Register window. The memory-list replies (0x80002024, 0x80002030,
// 0x8000202c) carry a shared-memory file descriptor; a mapped-address slot
// holds kMappedOffsetFlag | the offset of that space in the shared memory,
// which the client maps and replaces with its own address. The shared memory
// begins with a ShmHeader; when it carries kShmMagic the client appends every
// store to the window to the write log ring, in order, so that the card model
// sees each write (pulsed bits too). When the ring is full, and before a read
// while writes are pending, the client sends kSync, which the driver answers
// after draining the ring: a read always sees the card's reaction to every
// earlier write, as on a PCI bus where a read flushes posted writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace j904abi {

constexpr uint32_t kMessageMagic = 0x4A394550; // "J9EP"
constexpr uint32_t kMaxBuffer = 256;           // largest in or out buffer

enum MessageType : uint32_t {
    kOpenDevice = 1,
    kOpenEvent = 2,
    kIoControl = 3,
    kSync = 4,
};

enum ReplyStatus : uint32_t {
    kOk = 0,
    kRefused = 1,    // the driver does not serve this request (as a failed I/O control)
    kBusy = 2,       // the instance is already open
    kBadRequest = 3, // malformed message
};

struct RequestHeader {
    uint32_t magic;
    uint32_t type;
    uint32_t code;
    uint32_t inLength;
    uint32_t outLength; // the size of the caller's out buffer
};

struct ReplyHeader {
    uint32_t magic;
    uint32_t status;
    uint32_t outLength;
};

constexpr uint64_t kMappedOffsetFlag = uint64_t(1) << 63;

constexpr uint32_t kShmMagic = 0x4A39574C; // "J9WL"
constexpr uint32_t kShmVersion = 1;

// The state word: a client must not trust a window its driver gave up (the
// bench was reloaded or the daemon stopped); it stays given up for good.
constexpr uint32_t kShmServed = 0;
constexpr uint32_t kShmGivenUp = 1;

// Lives at offset 0 of the shared memory. head is written by the client only,
// tail by the driver only; both with 64-bit atomic access.
struct ShmHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t size;             // bytes of the shared memory
    uint32_t ringOffset;       // LogEntry array
    uint32_t ringCapacity;     // entries, a power of two
    uint32_t state;            // kShmServed, or kShmGivenUp once the driver let go of the card
    uint32_t stamped;          // 1 while the driver wants LogEntry stamps (its card runs on the real clock)
    alignas(64) uint64_t head; // entries ever appended
    alignas(64) uint64_t tail; // entries ever drained
};

// One store: offset from the start of the shared memory, width 1, 2 or 4,
// and, while the header's stamped word is 1, when it was made: the low 32
// bits of the writer's CLOCK_MONOTONIC in µs (else 0; a clock read is not
// free). On the real clock the card takes the write in at that time (or at
// its own time, when that is later), so that a write made before a deadline
// meets it even when the driver sees it after.
struct LogEntry {
    uint32_t offset;
    uint32_t width;
    uint32_t value;
    uint32_t stamp;
};

// The file name of a driver object in the run directory.
inline std::string endpointName(std::string_view objectName)
{
    for (std::string_view prefix : {std::string_view("\\\\.\\"), std::string_view("Global\\")})
        if (objectName.substr(0, prefix.size()) == prefix)
            return std::string(objectName.substr(prefix.size()));
    return std::string(objectName);
}

} // namespace j904abi
