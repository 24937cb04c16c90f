// TALLIX reading its driver's replies: a driver instance whose answers come
// from the input, opened as the library opens a card (base address, I/O,
// memory and interrupt lists, the register window mapped from the shared
// memory the reply hands over), then used over the whole window, its ports
// and its configuration space.
//
// Input: a shared-memory size and header (the driver's side of the write
// log), a ring capacity the driver writes into that header later, then replies, each a flag byte (bit 0: hand over the
// shared memory), a 16-bit length and the raw reply (header and body, lies included). The library must never read or
// write outside its buffers or the mapping, and must list only spaces that lie inside the mapping it made.
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "abi/j904_endpoint.h"
#include "device/base_device_object.h"
#include "fuzz_check.h"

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

    // laterCapacity: when not 0, the ring capacity the driver writes into
    // its header at its first sync (after the library checked the header).
    void script(std::deque<ScriptedReply> replies, int memory, uint8_t *shm, uint32_t laterCapacity = 0)
    {
        std::lock_guard<std::mutex> g(mu_);
        replies_ = std::move(replies);
        memory_ = memory;
        shm_ = shm;
        laterCapacity_ = laterCapacity;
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
            std::atomic_ref<uint64_t>(header->tail).store(std::atomic_ref<uint64_t>(header->head).load());
            if (laterCapacity_)
                header->ringCapacity = std::exchange(laterCapacity_, 0);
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
    uint32_t laterCapacity_ = 0;
};

class Card : public tallix::CBaseDeviceObject {
  public:
    Card() : CBaseDeviceObject("\\\\.\\TALLIXW0", "") {}
    const std::vector<tallix::SMemorySpaceInfo> &second() const { return m_MemorySpaceList2; }
    const std::vector<tallix::SMemorySpaceInfo> &third() const { return m_MemorySpaceList3; }
};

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
    uint32_t laterCapacity = in.take<uint32_t>();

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
    driver->script(std::move(replies), memory, shm, laterCapacity);

    {
        Card card;
        FUZZ_CHECK(card.Open());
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
    } // the card closes: its mappings go
    driver->script({}, -1, nullptr);
    ::munmap(shm, shmSize);
    ::close(memory);
    return 0;
}
