// The J904 card model on its own: writes stamped by their writer take effect
// at their stamp on the real clock, however late the driver takes them in.
#include <atomic>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "abi/j904_endpoint.h"
#include "card_model.h"

namespace {

using sim::j904::CardModel;

constexpr uint32_t kWindow = 4096; // the window's offset in the shared memory
constexpr uint32_t kDuty0 = 0x84, kOutputLow = 0x18;
constexpr uint32_t kWatchdogOn = 1u << 31, kWatchdogExpired = 1u << 20;
constexpr int64_t kOrigin = 5'000'000'000'123; // steady-clock µs of model time 0

// A card with its shared memory mapped as a client maps it, and a client's
// write log.
class StampedCard : public ::testing::Test {
  protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(card_.create(why)) << why;
        uint8_t out[256];
        uint32_t length = 0;
        int fd = -1;
        sim::j904::HandleState handle;
        ASSERT_TRUE(card_.ioControl(0x80002024, nullptr, 0, out, sizeof out, length, fd, handle));
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        size_ = static_cast<size_t>(st.st_size);
        void *p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(p, MAP_FAILED);
        shm_ = static_cast<uint8_t *>(p);
    }
    void TearDown() override
    {
        if (shm_)
            ::munmap(shm_, size_);
    }
    // A store made at model time us.
    void write(uint32_t offset, uint32_t value, int64_t us)
    {
        auto *h = reinterpret_cast<j904abi::ShmHeader *>(shm_);
        auto *ring = reinterpret_cast<j904abi::LogEntry *>(shm_ + h->ringOffset);
        std::atomic_ref<uint64_t> head(h->head);
        uint64_t n = head.load();
        ring[n % h->ringCapacity] = {kWindow + offset, 4, value, static_cast<uint32_t>(kOrigin + us)};
        head.store(n + 1);
    }

    CardModel card_{sim::DioCard{0, 0, ""}};
    uint8_t *shm_ = nullptr;
    size_t size_ = 0;
};

struct Feed {
    const char *name;
    int64_t fedAt; // µs; the watchdog's 10 ms run from 0
    bool expired;  // when the card has come to 10.2 ms
};

void PrintTo(const Feed &f, std::ostream *os)
{
    *os << f.name;
}

class WatchdogFeeds : public StampedCard, public ::testing::WithParamInterface<Feed> {};

} // namespace

// The feed is taken in only when the card steps to 10.2 ms: one stamped
// before the deadline meets it, one stamped after does not.
TEST_P(WatchdogFeeds, CountFromTheirStamp)
{
    const uint32_t watchdog = kWatchdogOn | 10u << 21;
    write(kOutputLow, 0xFF, 0);
    write(kDuty0, watchdog, 0);
    card_.step(0, kOrigin);
    write(kDuty0, watchdog, GetParam().fedAt);
    card_.step(10200, kOrigin);
    EXPECT_EQ((card_.reg(kDuty0) & kWatchdogExpired) != 0, GetParam().expired);
    EXPECT_EQ(card_.reg(kOutputLow), GetParam().expired ? 0u : 0xFFu) << "outputs 0..31 drop on expiry";
    card_.step(GetParam().fedAt + 9999, kOrigin);
    EXPECT_EQ((card_.reg(kDuty0) & kWatchdogExpired) != 0, GetParam().expired) << "fed at its stamp";
    card_.step(GetParam().fedAt + 10000, kOrigin);
    EXPECT_NE(card_.reg(kDuty0) & kWatchdogExpired, 0u);
}

INSTANTIATE_TEST_SUITE_P(Stamps, WatchdogFeeds,
                         ::testing::Values(Feed{"BeforeTheDeadline", 9900, false},
                                           Feed{"AfterTheDeadline", 10100, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Without a real-time origin (a manual clock) the stamps do not matter: the
// writes count from the step's start.
TEST_F(StampedCard, AManualStepTakesWritesInAtItsStart)
{
    write(kDuty0, kWatchdogOn | 10u << 21, 0);
    card_.step(5000, CardModel::kUnstamped);
    write(kDuty0, kWatchdogOn | 10u << 21, 1'000'000); // its stamp is far off: fed at 5 ms all the same
    card_.step(14999, CardModel::kUnstamped);
    EXPECT_EQ(card_.reg(kDuty0) & kWatchdogExpired, 0u);
    card_.step(15000, CardModel::kUnstamped);
    EXPECT_NE(card_.reg(kDuty0) & kWatchdogExpired, 0u);
}
