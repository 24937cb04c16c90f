#include "card_model.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "abi/j904_endpoint.h"
#include "card_registers.h"

namespace sim::j904 {

using namespace regs;

namespace {

constexpr uint32_t kWindowOffset = 4096; // the window's page in the shared memory
constexpr uint32_t kRingOffset = 8192;
constexpr uint32_t kRingCapacity = 4096;
constexpr size_t kHistory = 4096; // recorded writes and requests kept for the control client

std::atomic<CardModel::DrainPause> drainPause{nullptr};

uint32_t rd32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void put32(uint8_t *p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
void put64(uint8_t *p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

void record(std::deque<RecordedWrite> &d, RecordedWrite w)
{
    if (d.size() == kHistory)
        d.pop_front();
    d.push_back(w);
}

unsigned field(const nlohmann::json &j, const char *key, unsigned def, unsigned max)
{
    if (!j.contains(key))
        return def;
    const auto &v = j[key];
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > max)
        throw std::runtime_error(std::string(key) + " must be an integer 0.." + std::to_string(max));
    return v.get<unsigned>();
}

} // namespace

void CardModel::setDrainPause(DrainPause pause)
{
    drainPause.store(pause);
}

CardModel::CardModel(const DioCard &card) : instance_(card.instance), cardNo_(card.cardNo)
{
    if (!card.config.empty()) {
        auto j = nlohmann::json::parse(card.config);
        hardwareId_ = field(j, "hardware_id", hardwareId_, 0xFFFF);
        fpgaVersion_ = field(j, "fpga_version", fpgaVersion_, 0xFF);
        fpgaTestVersion_ = field(j, "fpga_test_version", fpgaTestVersion_, 0xFF);
        // inputs 0..31, or [inputs 0..31, inputs 32..63] as 'dio in' takes them.
        if (j.contains("inputs") && j["inputs"].is_array()) {
            const auto &in = j["inputs"];
            if (in.size() != 2)
                throw std::runtime_error("inputs must be an integer or an array of two integers");
            for (unsigned half = 0; half < 2; ++half)
                manualInputs_[half] = field(nlohmann::json{{"inputs", in[half]}}, "inputs", 0, 0xFFFFFFFF);
        } else {
            manualInputs_[0] = field(j, "inputs", 0, 0xFFFFFFFF);
        }
        regs_[kOutputLow / 4] = field(j, "outputs", 0, 0xFFFFFFFF);
        if (j.value("loopback", false))
            wiring_.loopback();
        if (j.contains("wiring"))
            wiring_.load(j["wiring"], "wiring");
        if (j.contains("faults")) {
            const auto &f = j["faults"];
            faults_.emptyWindow = f.value("empty_window", false);
            faults_.listCount = f.contains("list_count") ? static_cast<int>(field(f, "list_count", 0, 255)) : -1;
            faults_.pcrRefuse = f.value("pcr_refuse", false);
            faults_.noIrq = f.value("no_irq", false);
        }
    }
    // Bus 1, device = instance: a plausible slot per card.
    unsigned dev = static_cast<unsigned>(instance_) & 31u;
    configAddress_ = 0x80000000u | (1u << 16) | (dev << 11);
    memBase_ = 0xF7000000u + static_cast<uint32_t>(instance_) * 0x1000u;
    ioBase_ = 0xE000u + static_cast<uint32_t>(instance_) * 0x100u;
    put32(&config_[0x00], 0x0904u << 16 | 0x1D0Au); // device and vendor
    put32(&config_[0x04], 0x02800007u);             // status, command: I/O, memory, bus master
    put32(&config_[0x08], 0x11800001u);             // data acquisition controller, revision 1
    put32(&config_[0x10], memBase_);
    put32(&config_[0x14], ioBase_ | 1u);
    put32(&config_[0x2C], 0x0904u << 16 | 0x1D0Au); // subsystem
    config_[0x3C] = static_cast<uint8_t>(16 + instance_ % 8);
    config_[0x3D] = 1; // INTA
    regs_[kIdentity / 4] = static_cast<uint32_t>(cardNo_) << 28 | fpgaVersion_ << 20 | hardwareId_;
    regs_[kTestVersion / 4] = fpgaTestVersion_;
    refreshInputs();
}

CardModel::~CardModel()
{
    // A client that still maps the window must not take it for the card.
    if (shm_)
        std::atomic_ref<uint32_t>(reinterpret_cast<j904abi::ShmHeader *>(shm_)->state)
            .store(j904abi::kShmGivenUp, std::memory_order_release);
    if (shm_)
        ::munmap(shm_, shmSize_);
    if (shmFd_ >= 0)
        ::close(shmFd_);
    if (eventFd_ >= 0)
        ::close(eventFd_);
}

bool CardModel::create(std::string &why)
{
    shmSize_ = kRingOffset + kRingCapacity * sizeof(j904abi::LogEntry);
    std::string name = "j904-window-" + std::to_string(instance_);
    shmFd_ = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (shmFd_ < 0 || ::ftruncate(shmFd_, static_cast<off_t>(shmSize_)) != 0) {
        why = std::string("j904: shared memory: ") + std::strerror(errno);
        return false;
    }
    void *p = ::mmap(nullptr, shmSize_, PROT_READ | PROT_WRITE, MAP_SHARED, shmFd_, 0);
    if (p == MAP_FAILED) {
        why = std::string("j904: mmap: ") + std::strerror(errno);
        return false;
    }
    shm_ = static_cast<uint8_t *>(p);
    auto *h = reinterpret_cast<j904abi::ShmHeader *>(shm_);
    h->magic = j904abi::kShmMagic;
    h->version = j904abi::kShmVersion;
    h->size = static_cast<uint32_t>(shmSize_);
    h->ringOffset = kRingOffset;
    h->ringCapacity = kRingCapacity;
    h->state = j904abi::kShmServed;
    eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (eventFd_ < 0) {
        why = std::string("j904: eventfd: ") + std::strerror(errno);
        return false;
    }
    // The window starts as all zero, which the shadow already says.
    publish();
    return true;
}

void CardModel::wantStamps(bool on)
{
    std::atomic_ref<uint32_t>(reinterpret_cast<j904abi::ShmHeader *>(shm_)->stamped)
        .store(on ? 1 : 0, std::memory_order_relaxed);
}

void CardModel::drain(int64_t realOrigin, int64_t upTo)
{
    auto *h = reinterpret_cast<j904abi::ShmHeader *>(shm_);
    auto *ring = reinterpret_cast<const j904abi::LogEntry *>(shm_ + kRingOffset);
    uint64_t head = std::atomic_ref<uint64_t>(h->head).load(std::memory_order_acquire);
    uint64_t tail = std::atomic_ref<uint64_t>(h->tail).load(std::memory_order_relaxed);
    if (head - tail > kRingCapacity) {
        // Only a broken client can get here; its log cannot be trusted.
        std::fprintf(stderr, "cardsim: j904 instance %d: write log head %llu is not within the ring, dropped\n",
                     instance_, static_cast<unsigned long long>(head));
        tail = head;
    }
    uint64_t applied = head - tail;
    for (; tail != head; ++tail) {
        j904abi::LogEntry e;
        std::memcpy(&e, &ring[tail % kRingCapacity], sizeof e);
        bool widthOk = e.width == 1 || e.width == 2 || e.width == 4;
        if (!widthOk || e.offset < kWindowOffset || e.offset % e.width != 0 ||
            uint64_t(e.offset) - kWindowOffset + e.width > kWindowLength) {
            std::fprintf(stderr, "cardsim: j904 instance %d: refused a logged write at 0x%X width %u\n", instance_,
                         e.offset, e.width);
            continue;
        }
        if (realOrigin != kUnstamped) {
            // The stamp holds the low 32 bits of the writer's steady-clock µs;
            // the write was made shortly before the present, upTo.
            auto present = static_cast<uint32_t>(realOrigin + upTo);
            int64_t at = upTo - static_cast<int32_t>(present - e.stamp);
            runUntil(std::min(at, upTo));
        }
        apply(e.offset - kWindowOffset, e.width, e.value);
    }
    if (DrainPause pause = drainPause.load())
        pause(instance_, applied);
    // The window shows the card's reaction before the log reads as taken in:
    // a client that finds head == tail reads the window without asking.
    publish();
    std::atomic_ref<uint64_t>(h->tail).store(tail, std::memory_order_release);
}

void CardModel::apply(uint32_t offset, uint32_t width, uint32_t value)
{
    record(writes_, {offset, width, value});
    ++writesTaken_;
    uint32_t index = offset / 4;
    uint32_t word = shadow_[index];
    if (width == 4) {
        word = value;
    } else {
        uint32_t shift = (offset % 4) * 8;
        uint32_t mask = (width == 2 ? 0xFFFFu : 0xFFu) << shift;
        word = (word & ~mask) | ((value << shift) & mask);
    }
    // The window holds what the client stored until the card's bits are shown again.
    uint32_t shown = shadow_[index];
    shadow_[index] = word;
    applyWord(index, word, shown);
}

// What a store does to the card: read-only registers ignore it, pulsed bits
// act on their rising edge. What the card counts survives a client's
// read-modify-write, even one that read before the last count: a count
// changes only when the store zeroes a count the window showed (a reset), a
// status only when the store clears a bit the window showed set (an
// acknowledgement).
void CardModel::applyWord(uint32_t index, uint32_t written, uint32_t shown)
{
    uint32_t offset = index * 4;
    uint32_t old = regs_[index];
    auto counted = [&](uint32_t mask) { return !(written & mask) && (shown & mask) ? 0 : old & mask; };
    // A status the card raised again after the client's read (not shown yet)
    // stays: the client cannot have seen it.
    auto acknowledged = [&](uint32_t bit) {
        return (shown & bit) && !(written & bit) && !(unshown_[index] & bit) ? 0 : old & bit;
    };
    switch (offset) {
    case kIdentity:
    case kTestVersion:
    case kInputLow:
    case kInputHigh:
        return;
    case kOutputLow:
    case kOutputHigh:
        writeOutputs(offset == kOutputLow ? 0 : 1, written);
        return;
    case kMpgControl:
        regs_[index] = (written & ~kMpgInputs) | (old & kMpgInputs);
        if ((written & kMpgClear) && !(old & kMpgClear))
            regs_[kMpgCounter / 4] = 0;
        return;
    case kMpgCounter:
        regs_[index] = counted(0xFFFFFFFF);
        return;
    default:
        break;
    }
    if (offset >= kTrigger0 && offset < kTrigger0 + 16) {
        // The client's read is as old as the count it writes back: a status
        // raised again at a later count, even one shown since, was not seen
        // by that read and stays.
        uint32_t ch = index - kTrigger0 / 4;
        bool seenRaise = static_cast<uint16_t>((written & kTriggerCount) - raisedAt_[ch]) < 0x8000;
        uint32_t status = seenRaise ? acknowledged(kIntStatus) : old & kIntStatus;
        uint32_t count = counted(kTriggerCount);
        if (count == 0)
            raisedAt_[ch] = 0; // counting starts again
        regs_[index] = (written & ~(kIntStatus | kTriggerCount)) | status | count;
        return;
    }
    if (offset >= kCounter0 && offset < kPwm0) {
        if (offset % 8)
            return; // the value counts on its own; only the pulsed reset zeroes it
        uint32_t v = (written & ~kCounterTimes) | (old & kCounterTimes);
        if ((written & kCounterReset) && !(old & kCounterReset))
            regs_[index + 1] = 0;
        if ((written & kTimesReset) && !(old & kTimesReset))
            v &= ~kCounterTimes;
        regs_[index] = v;
        return;
    }
    if (offset >= kPwm0 && offset < kPwm0 + 32) {
        int channel = static_cast<int>((offset - kPwm0) / 8);
        if (offset % 8 == 0) {
            regs_[index] = written;
        } else {
            // A client may force an expiry by setting the status itself.
            uint32_t status = (written & ~shown & kWatchdogStatus) | acknowledged(kWatchdogStatus);
            regs_[index] = (written & ~kWatchdogStatus) | status;
            feedWatchdog(channel);
        }
        pwmChanged(channel);
        return;
    }
    regs_[index] = written;
}

void CardModel::setInputs(uint32_t low, uint32_t high)
{
    manualInputs_ = {low, high};
    refreshInputs();
    publish();
}

void CardModel::trigger(int ch, uint64_t rises, uint64_t falls)
{
    uint32_t &t = regs_[kTrigger0 / 4 + static_cast<uint32_t>(ch)];
    uint32_t factor = t >> 28 & 3;
    uint64_t n = factor == 0 ? rises : factor == 1 ? falls : factor == 2 ? rises + falls : 0;
    if (n == 0)
        return;
    t = (t & ~kTriggerCount) | static_cast<uint32_t>((t + n) & kTriggerCount);
    if (t & kIntEnable) {
        t |= kIntStatus;
        unshown_[kTrigger0 / 4 + static_cast<uint32_t>(ch)] |= kIntStatus;
        raisedAt_[ch] = static_cast<uint16_t>(t & kTriggerCount);
        pendingSignal_ = true;
    }
}

// Edges on inputs 0..3 count as triggers; enabled ones interrupt.
void CardModel::inputsChanged(uint32_t oldLow, uint32_t newLow)
{
    for (int ch = 0; ch < 4; ++ch) {
        bool was = oldLow >> ch & 1, is = newLow >> ch & 1;
        if (was != is)
            trigger(ch, is, !is);
    }
}

void CardModel::raiseInterrupt(int channel)
{
    uint32_t &t = regs_[kTrigger0 / 4 + channel];
    t = (t & ~kTriggerCount) | ((t + 1) & kTriggerCount) | kIntStatus;
    unshown_[kTrigger0 / 4 + channel] |= kIntStatus;
    raisedAt_[channel] = static_cast<uint16_t>(t & kTriggerCount);
    pendingSignal_ = true;
    publish();
}

// Shows the card's state in the window, word by word, unless the client has
// stored into that word since the last drain (its store is then still on the
// way through the log and wins; the next drain shows the result). An
// interrupt is signalled only once the window shows it, so that the client
// never wakes to a status it cannot read yet.
void CardModel::publish()
{
    auto *window = reinterpret_cast<uint32_t *>(shm_ + kWindowOffset);
    bool shown = true;
    for (size_t i = 0; i < kRegs; ++i) {
        std::atomic_ref<uint32_t> w(window[i]);
        if (regs_[i] == shadow_[i]) {
            if (w.load() == shadow_[i])
                unshown_[i] = 0;
            continue;
        }
        uint32_t expected = shadow_[i];
        if (w.compare_exchange_strong(expected, regs_[i])) {
            shadow_[i] = regs_[i];
            unshown_[i] = 0;
        } else {
            shown = false;
        }
    }
    if (shown && pendingSignal_) {
        pendingSignal_ = false;
        signal();
    }
}

void CardModel::signal()
{
    ++interrupts_;
    uint64_t one = 1;
    if (::write(eventFd_, &one, sizeof one) != sizeof one) {
        // Only fails when the count is at its maximum: the event is set anyway.
    }
}

bool CardModel::ioControl(uint32_t code, const uint8_t *in, uint32_t inLength, uint8_t *out, uint32_t outCapacity,
                          uint32_t &outLength, int &passFd, HandleState &handle)
{
    if (requests_.size() == kHistory)
        requests_.pop_front();
    requests_.push_back(code);
    outLength = 0;
    passFd = -1;
    auto list256 = [&]() -> bool {
        if (outCapacity < j904abi::kMaxBuffer)
            return false;
        std::memset(out, 0, j904abi::kMaxBuffer);
        outLength = j904abi::kMaxBuffer;
        return true;
    };
    auto slot = [&](int i) { return out + 8 * i; };
    switch (code) {
    case 0x80002000: // base address registers
        if (!list256())
            return false;
        put64(slot(0), configAddress_);
        put64(slot(1), memBase_);
        put64(slot(2), kWindowLength);
        put64(slot(4), ioBase_ | 1u);
        put64(slot(5), kIoLength);
        return true;
    case 0x80002004: // interrupt information
        if (!list256())
            return false;
        put64(slot(0), config_[0x3C]);         // level
        put64(slot(1), 1);                     // affinity
        put64(slot(2), faults_.noIrq ? 0 : 1); // level-triggered
        put64(slot(3), 1);                     // shared
        return true;
    case 0x80002020: // I/O spaces
        if (!list256())
            return false;
        put64(slot(0), 1);
        put64(slot(1), ioBase_);
        put64(slot(2), ioBase_);
        put64(slot(3), kIoLength);
        return true;
    case 0x80002024: { // register window
        if (!list256())
            return false;
        int count = faults_.emptyWindow ? 0 : 1;
        int reported = faults_.listCount >= 0 ? faults_.listCount : count;
        if (faults_.listCount >= 0)
            count = std::min(faults_.listCount, 10);
        put64(slot(0), static_cast<uint64_t>(reported));
        for (int r = 0; r < count; ++r) {
            put64(slot(1 + 3 * r), memBase_);
            put64(slot(2 + 3 * r), kWindowLength);
            put64(slot(3 + 3 * r), j904abi::kMappedOffsetFlag | kWindowOffset);
        }
        if (count > 0)
            passFd = shmFd_;
        return true;
    }
    case 0x80002030: // second and third memory lists: the card has none
    case 0x8000202c:
        return list256();
    case 0x800020c0: // interrupt set-up
        if (inLength < 32)
            return false;
        for (int i = 0; i < 4; ++i)
            setup_[i] = rd32(in + 8 * i);
        return true;
    case 0x80006040:
    case 0x80006044:
    case 0x80006048: {
        if (inLength < 8 || outCapacity < 8)
            return false;
        int width = code == 0x80006040 ? 1 : code == 0x80006044 ? 2 : 4;
        uint32_t v = 0;
        if (!portRead(rd32(in), width, v, handle))
            return false;
        put32(out, 0);
        put32(out + 4, v);
        outLength = 8;
        return true;
    }
    case 0x8000a04c:
    case 0x8000a050:
    case 0x8000a054: {
        if (inLength < 8)
            return false;
        int width = code == 0x8000a04c ? 1 : code == 0x8000a050 ? 2 : 4;
        return portWrite(rd32(in), width, rd32(in + 4), handle);
    }
    case 0x80006058: { // configuration read
        if (faults_.pcrRefuse || inLength < 12 || outCapacity < 12 || rd32(in) != configAddress_)
            return false;
        uint32_t v = 0;
        if (!configRead(rd32(in + 4), v))
            return false;
        std::memcpy(out, in, 8);
        put32(out + 8, v);
        outLength = 12;
        return true;
    }
    case 0x8000a05c: // configuration write
        if (faults_.pcrRefuse || inLength < 12 || rd32(in) != configAddress_ || rd32(in + 4) > 0xFC || rd32(in + 4) % 4)
            return false;
        configWrite(rd32(in + 4), rd32(in + 8));
        if (outCapacity >= 12) {
            std::memcpy(out, in, 12);
            outLength = 12;
        }
        return true;
    default:
        return false;
    }
}

bool CardModel::configRead(uint32_t reg, uint32_t &value) const
{
    if (reg > 0xFC || reg % 4)
        return false;
    value = rd32(&config_[reg]);
    return true;
}

// Only the command register and the interrupt line are writable.
void CardModel::configWrite(uint32_t reg, uint32_t value)
{
    if (reg == 0x04)
        std::memcpy(&config_[0x04], &value, 2);
    else if (reg == 0x3C)
        config_[0x3C] = static_cast<uint8_t>(value);
}

// The card's own I/O space, and the configuration ports for this card only.
bool CardModel::portRead(uint32_t port, int width, uint32_t &value, HandleState &handle)
{
    if (port == 0xCF8 && width == 4) {
        value = handle.cf8;
        return true;
    }
    if (port == 0xCFC && width == 4) {
        if ((handle.cf8 & ~0xFCu) != configAddress_)
            return false;
        return configRead(handle.cf8 & 0xFC, value);
    }
    if (port < ioBase_ || uint64_t(port) + width > uint64_t(ioBase_) + kIoLength)
        return false;
    value = 0;
    std::memcpy(&value, &io_[port - ioBase_], static_cast<size_t>(width));
    return true;
}

bool CardModel::portWrite(uint32_t port, int width, uint32_t value, HandleState &handle)
{
    if (port == 0xCF8 && width == 4) {
        handle.cf8 = value;
        return true;
    }
    if (port == 0xCFC && width == 4) {
        if ((handle.cf8 & ~0xFCu) != configAddress_)
            return false;
        configWrite(handle.cf8 & 0xFC, value);
        return true;
    }
    if (port < ioBase_ || uint64_t(port) + width > uint64_t(ioBase_) + kIoLength)
        return false;
    std::memcpy(&io_[port - ioBase_], &value, static_cast<size_t>(width));
    return true;
}

} // namespace sim::j904
