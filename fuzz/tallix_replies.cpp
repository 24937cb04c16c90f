// TALLIX reading its driver's replies: a driver instance whose answers come
// from the input, opened as the library opens a card (base address, I/O,
// memory and interrupt lists, the register window mapped from the shared
// memory the reply hands over), then used over the whole window, its ports
// and its configuration space.
//
// Input: a shared-memory size and header (the driver's side of the write
// log), how the driver lies about the log later (a flag byte: bit 0, it writes
// the ring capacity that follows, 0 included, into the header at its first
// sync; bit 1, every sync leaves a tail no driver could report, ahead of head
// or more than a ring behind it, by the 64-bit distance that follows), then
// replies, each a flag byte (bit 0: hand over the shared memory), a 16-bit
// length and the raw reply (header and body, lies included).
//
// The library must never read or write outside its buffers or the mapping,
// must list only spaces that lie inside the mapping it made, and must write
// nothing of the shared memory but head, the ring as the header gave it when
// the memory was handed over, and the listed spaces. A driver that reported
// an impossible tail has lost the window: no later access may pass.
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "device/base_device_object.h"
#include "fuzz_check.h"
#include "platform/abi/j904_endpoint.h"

namespace {

struct ScriptedReply {
    bool passMemory = false;
    std::vector<uint8_t> bytes;
};

// A driver endpoint in a temporary run directory that answers each request
// with the next scripted reply (the open and the syncs it answers itself, as
// a driver does; a sync also drains the write log), and refuses once the
// script has run out.
class FakeDriver {
  public:
    FakeDriver()
    {
        std::string dir = fuzz::scratchDir("/tmp/fuzz-tallix");
        FUZZ_CHECK(!dir.empty());
        ::setenv("CARDSIM_DIR", dir.c_str(), 1);
        std::string path = dir + "/TALLIXW0";
        listen_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        FUZZ_CHECK(::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(listen_, 4) == 0);
        thread_ = std::thread([this] { serve(); });
    }

    // How the driver lies about the log at a sync (after the library checked
    // the header); what it writes into the shared memory goes into expected
    // too, which holds what the memory must hold apart from the library's writes.
    struct Lies {
        std::optional<uint32_t> laterCapacity; // written into the header at the first sync
        std::optional<uint64_t> tailFromHead;  // tail = head + this at every sync
    };
    void script(std::deque<ScriptedReply> replies, int memory, uint8_t *shm, uint8_t *expected, Lies lies)
    {
        std::lock_guard<std::mutex> g(mu_);
        replies_ = std::move(replies);
        memory_ = memory;
        shm_ = shm;
        expected_ = expected;
        lies_ = lies;
        tailLies_ = 0;
    }
    void stop() { script({}, -1, nullptr, nullptr, {}); }
    // Syncs answered with an impossible tail.
    int tailLies()
    {
        std::lock_guard<std::mutex> g(mu_);
        return tailLies_;
    }

  private:
    void serve()
    {
        for (;;) {
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            uint8_t buf[sizeof(j904abi::RequestHeader) + j904abi::kMaxBuffer];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0 || (n < 0 && errno == EINTR)) {
                if (n < 0)
                    continue;
                j904abi::RequestHeader h{};
                std::memcpy(&h, buf, std::min(sizeof h, static_cast<size_t>(n)));
                answer(fd, h);
            }
            ::close(fd);
        }
    }

    void answer(int fd, const j904abi::RequestHeader &h)
    {
        std::lock_guard<std::mutex> g(mu_);
        j904abi::ReplyHeader ok{j904abi::kMessageMagic, j904abi::kOk, 0};
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t *>(&ok), reinterpret_cast<uint8_t *>(&ok) + sizeof ok);
        bool pass = false;
        if (h.type == j904abi::kSync && shm_) {
            auto *header = reinterpret_cast<j904abi::ShmHeader *>(shm_);
            auto *mirror = reinterpret_cast<j904abi::ShmHeader *>(expected_);
            uint64_t tail = std::atomic_ref<uint64_t>(header->head).load();
            if (lies_.tailFromHead) {
                tail += *lies_.tailFromHead;
                ++tailLies_;
            }
            std::atomic_ref<uint64_t>(header->tail).store(tail);
            mirror->tail = tail;
            if (lies_.laterCapacity)
                header->ringCapacity = mirror->ringCapacity = *std::exchange(lies_.laterCapacity, std::nullopt);
        } else if (h.type == j904abi::kIoControl) {
            if (replies_.empty()) {
                reinterpret_cast<j904abi::ReplyHeader *>(bytes.data())->status = j904abi::kRefused;
            } else {
                bytes = replies_.front().bytes;
                pass = replies_.front().passMemory;
                replies_.pop_front();
            }
        }
        iovec iov{bytes.data(), bytes.size()};
        msghdr m{};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (pass && memory_ >= 0) {
            m.msg_control = control;
            m.msg_controllen = sizeof control;
            cmsghdr *cm = CMSG_FIRSTHDR(&m);
            cm->cmsg_level = SOL_SOCKET;
            cm->cmsg_type = SCM_RIGHTS;
            cm->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(cm), &memory_, sizeof memory_);
        }
        (void)::sendmsg(fd, &m, MSG_NOSIGNAL);
    }

    int listen_ = -1;
    std::thread thread_;
    std::mutex mu_;
    std::deque<ScriptedReply> replies_;
    int memory_ = -1;
    uint8_t *shm_ = nullptr;
    uint8_t *expected_ = nullptr;
    Lies lies_;
    int tailLies_ = 0;
};

class Card : public tallix::CBaseDeviceObject {
  public:
    Card() : CBaseDeviceObject("\\\\.\\TALLIXW0", "") {}
    const std::vector<tallix::SMemorySpaceInfo> &second() const { return m_MemorySpaceList2; }
    const std::vector<tallix::SMemorySpaceInfo> &third() const { return m_MemorySpaceList3; }
};

// Where the library mapped the shared memory: every mapping of the file
// other than ours, from the process's map.
std::vector<std::pair<uintptr_t, uintptr_t>> libraryMappings(int memory, const uint8_t *ours)
{
    struct stat st {};
    FUZZ_CHECK(::fstat(memory, &st) == 0);
    std::vector<std::pair<uintptr_t, uintptr_t>> out;
    FILE *maps = std::fopen("/proc/self/maps", "r");
    FUZZ_CHECK(maps);
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start, end, offset, inode;
        unsigned major, minor;
        char perms[8];
        if (std::sscanf(line, "%lx-%lx %7s %lx %x:%x %lu", &start, &end, perms, &offset, &major, &minor, &inode) == 7 &&
            inode == st.st_ino && offset == 0 && std::strstr(line, "memfd:fuzz-window") &&
            start != reinterpret_cast<uintptr_t>(ours))
            out.emplace_back(start, end);
    }
    std::fclose(maps);
    return out;
}

// The bytes of the shared memory the library may write: head, the ring as the
// header described it when the library checked it, and the listed spaces.
std::vector<bool> writable(const j904abi::ShmHeader &given, size_t shmSize, const Card &card,
                           const std::vector<std::pair<uintptr_t, uintptr_t>> &mappings)
{
    std::vector<bool> ok(shmSize, false);
    auto allow = [&](uint64_t from, uint64_t length) {
        for (uint64_t i = from; i < from + length && i < shmSize; ++i)
            ok[i] = true;
    };
    allow(offsetof(j904abi::ShmHeader, head), sizeof given.head);
    const uint32_t cap = given.ringCapacity;
    if (given.magic == j904abi::kShmMagic && given.version == j904abi::kShmVersion && cap && !(cap & (cap - 1)))
        allow(given.ringOffset, uint64_t(cap) * sizeof(j904abi::LogEntry));
    for (const auto *list : {&card.MemorySpaceList(), &card.second(), &card.third()})
        for (const tallix::SMemorySpaceInfo &m : *list)
            for (const auto &[start, end] : mappings)
                if (m.mappedAddress >= start && m.mappedAddress < end)
                    allow(m.mappedAddress - start, m.length);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FakeDriver *driver = new FakeDriver;
    fuzz::Input in(data, size);

    // The driver's shared memory: its size and its first bytes from the input.
    size_t shmSize = 4096 + in.take<uint16_t>() % (64 * 1024);
    int memory = ::memfd_create("fuzz-window", MFD_CLOEXEC);
    FUZZ_CHECK(memory >= 0 && ::ftruncate(memory, static_cast<off_t>(shmSize)) == 0);
    auto *shm = static_cast<uint8_t *>(::mmap(nullptr, shmSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0));
    FUZZ_CHECK(shm != MAP_FAILED);
    uint8_t header[sizeof(j904abi::ShmHeader)];
    for (uint8_t &b : header)
        b = in.take<uint8_t>();
    std::memcpy(shm, header, sizeof header);
    j904abi::ShmHeader given;
    std::memcpy(&given, header, sizeof given);
    const uint8_t lieFlags = in.take<uint8_t>();
    const uint32_t laterCapacity = in.take<uint32_t>();
    const uint64_t distance = in.take<uint64_t>();
    FakeDriver::Lies lies;
    if (lieFlags & 1)
        lies.laterCapacity = laterCapacity;
    if (lieFlags & 2) {
        // A tail at most a ring behind head is one a driver may report (it
        // has not drained yet): such a distance moves to more than a ring behind.
        const uint64_t behind = uint64_t(0) - distance, cap = given.ringCapacity;
        lies.tailFromHead = behind > cap ? distance : uint64_t(0) - (cap + 1 + behind);
    }

    std::deque<ScriptedReply> replies;
    std::span<const uint8_t> rest = in.rest();
    for (size_t at = 0; at + 3 <= rest.size();) {
        ScriptedReply r;
        r.passMemory = rest[at] & 1;
        uint16_t len;
        std::memcpy(&len, rest.data() + at + 1, 2);
        at += 3;
        len = static_cast<uint16_t>(std::min<size_t>(len, rest.size() - at));
        r.bytes.assign(rest.begin() + static_cast<std::ptrdiff_t>(at),
                       rest.begin() + static_cast<std::ptrdiff_t>(at + len));
        at += len;
        replies.push_back(std::move(r));
    }
    // What the memory must hold when the library is done, apart from what it may write.
    std::vector<uint8_t> expected(shm, shm + shmSize);
    driver->script(std::move(replies), memory, shm, expected.data(), lies);

    {
        Card card;
        FUZZ_CHECK(card.Open());
        const auto mappings = libraryMappings(memory, shm);
        // Every space listed lies inside what the library mapped: touch each
        // byte of each, through the library and directly.
        for (const auto *list : {&card.MemorySpaceList(), &card.second(), &card.third()}) {
            for (const tallix::SMemorySpaceInfo &m : *list) {
                FUZZ_CHECK(m.length > 0 && m.mappedAddress != 0);
                volatile uint8_t sink = 0;
                for (uint32_t i = 0; i < m.length; ++i)
                    sink = sink + reinterpret_cast<const volatile uint8_t *>(m.mappedAddress)[i];
            }
        }
        for (uint8_t space = 0; space < 3; ++space) {
            uint32_t v = 0;
            uint16_t w = 0;
            for (uint32_t offset : {0u, 4u, 0x20u, 0xFCu, 0x100u, 0xFFFu, 0xFFFFFFFCu}) {
                (void)card.ReadRegister32(space, offset, v);
                (void)card.WriteRegister32(space, offset, v + 1);
                (void)card.ReadRegister16(space, offset, w);
                (void)card.WriteRegister16(space, offset, w);
            }
            uint8_t block[64];
            (void)card.ReadBlock(space, 3, block, sizeof block);
            (void)card.WriteBlock(space, 1, block, sizeof block);
        }
        for (const tallix::SIoSpaceInfo &io : card.IoSpaceList()) {
            uint32_t v = 0;
            (void)card.PortRead(io.portBase, 0, 4, v);
            (void)card.PortWrite(io.portBase, 0, 1, v);
        }
        uint32_t pcr = 0;
        (void)card.ConfigRead(0x3C, pcr);
        (void)card.GetInterruptInfo();
        // After an impossible tail the window is given up: the next store
        // (which cannot find room in the ring) fails rather than wait for a
        // driver that lies, and so does every load after it.
        if (driver->tailLies() > 0 && !card.MemorySpaceList().empty() && card.MemorySpaceList()[0].length >= 4) {
            uint32_t v = 0;
            FUZZ_CHECK(!card.WriteRegister32(0, 0, 1));
            FUZZ_CHECK(!card.ReadRegister32(0, 0, v));
        }
        const std::vector<bool> ok = writable(given, shmSize, card, mappings);
        for (size_t i = 0; i < shmSize; ++i)
            if (!ok[i] && shm[i] != expected[i]) {
                std::printf("the library wrote byte %zu of the shared memory: 0x%02X, was 0x%02X\n", i, shm[i],
                            expected[i]);
                FUZZ_CHECK(!"a write outside head, the ring and the listed spaces");
            }
    } // the card closes: its mappings go
    driver->stop();
    ::munmap(shm, shmSize);
    ::close(memory);
    return 0;
}
