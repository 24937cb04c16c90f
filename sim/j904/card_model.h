// One J904 card of the bench as its driver sees it: PCI resources, the
// register window in shared memory with its write log, the I/O space and the
// interrupt event; and what the card does in model time: counters, pulse
// outputs, PWM, watchdogs and the handwheel. Not thread-safe: the host
// serialises every call.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bench.h"
#include "wiring.h"

namespace sim::j904 {

// Switches that make the driver misbehave for tests.
struct Faults {
    bool emptyWindow = false; // the register-window list reports no space
    int listCount = -1;       // when >= 0: the count byte of the register-window list
    bool pcrRefuse = false;   // configuration requests are refused (ports 0xCF8/0xCFC still work)
    bool noIrq = false;       // the interrupt information reports no interrupt resource
};

// What one driver handle remembers between requests.
struct HandleState {
    uint32_t cf8 = 0; // last value written to port 0xCF8
};

struct RecordedWrite {
    uint32_t offset;
    uint32_t width;
    uint32_t value;
};

class CardModel {
  public:
    static constexpr uint32_t kWindowLength = 0x100;
    static constexpr uint32_t kIoLength = 0x40;

    explicit CardModel(const DioCard &card);
    ~CardModel();
    CardModel(const CardModel &) = delete;
    CardModel &operator=(const CardModel &) = delete;

    // Creates the shared memory and the event; false with a reason on failure.
    bool create(std::string &why);

    int instance() const { return instance_; }
    int cardNo() const { return cardNo_; }
    int eventFd() const { return eventFd_; }
    Faults &faults() { return faults_; }

    // One I/O-control request. Returns false when the driver refuses it.
    // out holds outCapacity bytes; outLength is what the reply carries;
    // passFd is set to a descriptor the reply must carry, or -1.
    bool ioControl(uint32_t code, const uint8_t *in, uint32_t inLength, uint8_t *out, uint32_t outCapacity,
                   uint32_t &outLength, int &passFd, HandleState &handle);

    // Applies every logged register write in order, then shows the card's
    // own register bits in the window. With a real-time origin (steady-clock
    // µs of model time 0) each write counts from when its writer stamped it:
    // the card first runs up to then (watchdogs expiring included), never
    // past upTo, the present; without one, every write counts from now().
    static constexpr int64_t kUnstamped = INT64_MIN;
    void drain(int64_t realOrigin = kUnstamped, int64_t upTo = 0);
    // Whether the driver asks clients to stamp their writes (on the real
    // clock only: elsewhere stamps are not used).
    void wantStamps(bool on);
    // A step of model time to us: the writes logged so far (stamped ones at
    // their time on the real clock, the others at the step's start), then
    // the card's own doings.
    void step(int64_t us, int64_t realOrigin);
    // For tests: called by every drain of any card between taking in its
    // entries (how many) and showing their result; null for none.
    using DrainPause = void (*)(int instance, uint64_t entries);
    static void setDrainPause(DrainPause pause);

    // Model time moved on to us: edges per step, not per tick (card_timing.cpp).
    void advanceTo(int64_t us);

    // Bench actions.
    // The inputs no wire drives (a wired input follows its source).
    void setInputs(uint32_t low, uint32_t high);
    void raiseInterrupt(int channel);
    Wiring &wiring() { return wiring_; }
    // After the wiring changed: wired inputs take their source's level.
    void rewired();
    // Handwheel pulses (signed), counted while the handwheel runs.
    void turnHandwheel(int32_t pulses);
    enum class Select { Axis, Jog, Ratio };
    // Input i of the field at register bit (field top - i); false when bits
    // has more inputs than the field.
    bool setSelectInputs(Select field, uint32_t bits);
    // hz edges per second of model time on the counter's input, at most
    // limit of them (0: no limit); hz 0 stops.
    void feedCounter(int counter, uint32_t hz, uint64_t limit);
    void presetCounter(int counter, uint32_t value);
    // Expires an enabled watchdog now, as if its time had run out; false
    // when it is not enabled or has already expired.
    bool expireWatchdogNow(int channel);

    uint32_t reg(uint32_t offset) const { return regs_[offset / 4]; }
    const std::deque<RecordedWrite> &writes() const { return writes_; }
    const std::deque<uint32_t> &requests() const { return requests_; }
    uint64_t interrupts() const { return interrupts_; }
    uint64_t writesTaken() const { return writesTaken_; }
    uint64_t pulsesGiven(int counter) const { return pulses_[counter].given; }
    int64_t now() const { return now_; }
    uint32_t configAddress() const { return configAddress_; }

  private:
    static constexpr size_t kRegs = kWindowLength / 4;

    // A PWM channel as the card runs it: rising edges since start.
    struct PwmRun {
        bool on = false;
        uint32_t period = 0, high = 0; // 50 MHz ticks
        int64_t start = 0;             // µs when this run began
        uint64_t rises = 0, falls = 0; // edges given so far in this run
    };
    struct Feed {
        uint32_t hz = 0;
        uint64_t limit = 0;
        int64_t start = 0;
        uint64_t given = 0;
    };
    struct PulseOutput {
        uint64_t given = 0;
        int64_t lastAt = INT64_MIN / 2; // µs the last pulse began
    };

    void apply(uint32_t offset, uint32_t width, uint32_t value);
    void applyWord(uint32_t index, uint32_t written, uint32_t shown);
    void writeOutputs(int word, uint32_t value);
    void inputsChanged(uint32_t oldLow, uint32_t newLow);
    void trigger(int channel, uint64_t rises, uint64_t falls);
    void refreshInputs();
    bool level(const Source &s) const;
    void countEdges(int counter, uint64_t edges, int64_t at, int depth);
    void pwmChanged(int channel);
    void feedWatchdog(int channel);
    int64_t watchdogExpiry(int channel) const;
    void expireWatchdog(int channel);
    void runTo(int64_t us);
    void runUntil(int64_t us);
    bool outputsHeld() const;
    void publish();
    void signal();
    bool portRead(uint32_t port, int width, uint32_t &value, HandleState &handle);
    bool portWrite(uint32_t port, int width, uint32_t value, HandleState &handle);
    bool configRead(uint32_t reg, uint32_t &value) const;
    void configWrite(uint32_t reg, uint32_t value);

    int instance_ = 0;
    int cardNo_ = 0;
    uint32_t hardwareId_ = 0x0904;
    uint32_t fpgaVersion_ = 0x21;
    uint32_t fpgaTestVersion_ = 0x05;
    Faults faults_;

    uint32_t configAddress_ = 0;
    uint32_t memBase_ = 0;
    uint32_t ioBase_ = 0;
    std::array<uint8_t, 256> config_{};
    std::array<uint8_t, kIoLength> io_{};
    std::array<uint32_t, 4> setup_{};

    int shmFd_ = -1;
    int eventFd_ = -1;
    uint8_t *shm_ = nullptr;
    size_t shmSize_ = 0;
    std::array<uint32_t, kRegs> regs_{};    // the card's register state
    std::array<uint32_t, kRegs> shadow_{};  // what the window is believed to hold
    std::array<uint32_t, kRegs> unshown_{}; // status bits raised since the window last showed the word
    std::array<uint16_t, 4> raisedAt_{};    // per trigger input: its count when its status was last raised
    std::deque<RecordedWrite> writes_;
    std::deque<uint32_t> requests_;
    uint64_t interrupts_ = 0;
    uint64_t writesTaken_ = 0;
    bool pendingSignal_ = false; // an interrupt waits until the window shows it

    int64_t now_ = 0; // model µs
    Wiring wiring_;
    std::array<uint32_t, 2> manualInputs_{}; // set by the control client
    std::array<PwmRun, kPwmChannels> pwm_{};
    std::array<int64_t, kPwmChannels> fed_{}; // µs a watchdog was last fed
    std::array<Feed, kCounters> feeds_{};
    std::array<PulseOutput, kCounters> pulses_{};
};

} // namespace sim::j904
