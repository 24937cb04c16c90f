// The write-log ring of the J904 register window as the bench drains it, with
// the shared memory written by a hostile client: the input is copied over the
// header (head and tail included), the window and the ring, and the client
// asks for a sync, which the bench answers after draining.
//
// The bench must answer, leave the ring drained, and take in exactly the
// logged entries of [tail, head) that are stores inside the register window
// (width 1, 2 or 4, aligned), in order; none when head is more than a ring
// ahead of tail (or behind it).
#include <cstddef>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

#include "j904_client.h"

using namespace fuzz;

namespace {

constexpr size_t kWindowOffset = 4096, kWindowLength = 0x100;

// The shared memory of the card, as the register-window list hands it over.
uint8_t *mapWindow(int fd, size_t &size)
{
    j904abi::RequestHeader h{j904abi::kMessageMagic, j904abi::kIoControl, 0x80002024, 0, j904abi::kMaxBuffer};
    send(fd, reinterpret_cast<const uint8_t *>(&h), sizeof h);
    Reply r;
    FUZZ_CHECK(readReply(fd, r) && r.header.status == j904abi::kOk && r.passed >= 0);
    struct stat st {};
    FUZZ_CHECK(::fstat(r.passed, &st) == 0);
    size = static_cast<size_t>(st.st_size);
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, r.passed, 0);
    ::close(r.passed);
    FUZZ_CHECK(p != MAP_FAILED);
    return static_cast<uint8_t *>(p);
}

std::string dioReply(const std::vector<std::string> &args)
{
    std::string dir, out;
    host(dir).control(args, out);
    return out;
}

// The count of register writes the card has taken in, from "dio show"
// (which drains the ring first, as every "dio" command does).
uint64_t writesTaken()
{
    std::string show = dioReply({"dio", "show"});
    size_t at = show.find(" writes ");
    FUZZ_CHECK(at != std::string::npos);
    return std::strtoull(show.c_str() + at + 8, nullptr, 10);
}

// The writes the card must take in from the ring as the header and ring now
// stand, as "dio writes" lists them.
std::vector<std::string> expectedWrites(const uint8_t *shm, const j904abi::ShmHeader &bench)
{
    const auto *header = reinterpret_cast<const j904abi::ShmHeader *>(shm);
    const uint64_t head = header->head, tail = header->tail;
    std::vector<std::string> out;
    if (head - tail > bench.ringCapacity)
        return out; // a broken log is dropped whole
    const auto *ring = reinterpret_cast<const j904abi::LogEntry *>(shm + bench.ringOffset);
    for (uint64_t t = tail; t != head; ++t) {
        j904abi::LogEntry e;
        std::memcpy(&e, &ring[t % bench.ringCapacity], sizeof e);
        const bool inWindow = (e.width == 1 || e.width == 2 || e.width == 4) && e.offset >= kWindowOffset &&
                              e.offset % e.width == 0 && uint64_t(e.offset) - kWindowOffset + e.width <= kWindowLength;
        if (!inWindow)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "0x%02X %u 0x%08X", static_cast<unsigned>(e.offset - kWindowOffset), e.width,
                      e.value);
        out.emplace_back(line);
    }
    return out;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string dir;
    host(dir);
    int fd = openDevice(dir);
    FUZZ_CHECK(fd >= 0); // every earlier input closed its handle
    size_t shmSize = 0;
    uint8_t *shm = mapWindow(fd, shmSize);
    auto *header = reinterpret_cast<j904abi::ShmHeader *>(shm);
    const j904abi::ShmHeader good = *header;
    FUZZ_CHECK(uint64_t(good.ringOffset) + uint64_t(good.ringCapacity) * sizeof(j904abi::LogEntry) <= shmSize);
    // Counted before the hostile bytes are in place: "dio show" drains the ring.
    const uint64_t taken = writesTaken();

    // What a hostile client writes: the header, the window, the ring.
    fuzz::Input in(data, size);
    std::span<const uint8_t> all = in.rest();
    size_t n = std::min(all.size(), sizeof(j904abi::ShmHeader));
    std::memcpy(shm, all.data(), n);
    size_t w = std::min(all.size() - n, kWindowLength);
    std::memcpy(shm + kWindowOffset, all.data() + n, w);
    // The whole ring from the input (zeros past its end), so that an input means the same in every run.
    std::memset(shm + good.ringOffset, 0, shmSize - good.ringOffset);
    size_t ring = std::min(all.size() - n - w, shmSize - good.ringOffset);
    std::memcpy(shm + good.ringOffset, all.data() + n + w, ring);
    const uint64_t head = header->head;
    const std::vector<std::string> expected = expectedWrites(shm, good);

    j904abi::RequestHeader sync{j904abi::kMessageMagic, j904abi::kSync, 0, 0, 0};
    send(fd, reinterpret_cast<const uint8_t *>(&sync), sizeof sync);
    Reply r;
    FUZZ_CHECK(readReply(fd, r) && r.header.status == j904abi::kOk);
    FUZZ_CHECK(header->tail == head); // drained, or a broken log dropped
    const uint64_t now = writesTaken() - taken;
    FUZZ_CHECK(now == expected.size()); // none refused that fits, none taken twice or from beyond the ring
    if (now)
        FUZZ_CHECK(lines(dioReply({"dio", "writes", "0", std::to_string(now)})) == expected); // in order, as logged

    // The next client finds the header as the bench made it, the ring empty.
    std::memcpy(header, &good, offsetof(j904abi::ShmHeader, head));
    header->tail = header->head;
    ::munmap(shm, shmSize);
    ::close(fd);
    return 0;
}
