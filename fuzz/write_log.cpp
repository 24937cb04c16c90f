// The write-log ring of the J904 register window as the bench drains it, with
// the shared memory written by a hostile client: the input is copied over the
// header (head and tail included), the window and the ring, and the client
// asks for a sync, which the bench answers after draining.
//
// The bench must answer, take in at most one ring's worth of entries, apply
// only writes inside the register window, and leave the ring drained.
#include <cstddef>
#include <sys/mman.h>
#include <sys/stat.h>

#include "j904_client.h"

using namespace fuzz;

namespace {

constexpr size_t kWindowOffset = 4096, kWindowLength = 0x100, kRingOffset = 8192;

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

// The count of register writes the card has taken in, from "dio show".
uint64_t writesTaken()
{
    std::string show = dioReply({"dio", "show"});
    size_t at = show.find(" writes ");
    FUZZ_CHECK(at != std::string::npos);
    return std::strtoull(show.c_str() + at + 8, nullptr, 10);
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

    // What a hostile client writes: the header, the window, the ring.
    fuzz::Input in(data, size);
    std::span<const uint8_t> all = in.rest();
    size_t n = std::min(all.size(), sizeof(j904abi::ShmHeader));
    std::memcpy(shm, all.data(), n);
    size_t w = std::min(all.size() - n, kWindowLength);
    std::memcpy(shm + kWindowOffset, all.data() + n, w);
    size_t ring = std::min(all.size() - n - w, shmSize - kRingOffset);
    std::memcpy(shm + kRingOffset, all.data() + n + w, ring);
    const uint64_t head = header->head;

    uint64_t taken = writesTaken();
    j904abi::RequestHeader sync{j904abi::kMessageMagic, j904abi::kSync, 0, 0, 0};
    send(fd, reinterpret_cast<const uint8_t *>(&sync), sizeof sync);
    Reply r;
    FUZZ_CHECK(readReply(fd, r) && r.header.status == j904abi::kOk);
    FUZZ_CHECK(header->tail == head); // drained, or a broken log dropped
    // Every write the card took in lies inside its window.
    uint64_t now = writesTaken() - taken;
    FUZZ_CHECK(now <= 4096); // one ring's worth at most
    std::string writes = now ? dioReply({"dio", "writes", "0", std::to_string(now)}) : std::string();
    for (size_t at = 0; (at = writes.find("0x", at)) != std::string::npos; at = writes.find('\n', at)) {
        unsigned long offset = std::strtoul(writes.c_str() + at, nullptr, 16);
        FUZZ_CHECK(offset < kWindowLength);
    }

    // The next client finds the header as the bench made it, the ring empty.
    std::memcpy(header, &good, offsetof(j904abi::ShmHeader, head));
    header->tail = header->head;
    ::munmap(shm, shmSize);
    ::close(fd);
    return 0;
}
