// The simulated bench: motion cards with their rings and slaves, second
// cards and digital-I/O cards, a clock, and the faults a test can inject.
// One Bench is owned by the daemon and guarded by its lock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "analog_module.h"
#include "axis.h"
#include "hx_coupler.h"
#include "io_module.h"
#include "n750_card.h"

namespace sim {

// Status codes the models return (the motion cards' and the second cards' own).
enum Status : int16_t {
    kOk = 0,
    kCardNoError = 3,       // no such card
    kPciBootFirst = 8,      // card not booted
    kStartRingFirst = 25,   // ring not started
    kNodeIdError = 26,      // node out of range or absent
    kSlotIdError = 31,      // slot out of range
    kCardInitial = 302,     // boot failed
    kNoNodeFound = 309,     // slave does not answer
    kMbCmding = 321,        // the slave is still busy with a command
    kSvOff = 322,           // servo off
    kSameCardNumber = 901,  // two cards carry one number
    kSearchErrorCode = 904, // per-card errors are available
    kN750AlreadyInit = 26,
    kN750Duplicate = 106,
    kN750AxisNoError = 11,
};

enum class ClockMode { Real, Manual, Stepped };

struct Slave {
    bool present = true;
    uint32_t deviceType = 0;
    uint32_t identity = 0;
    int16_t version = 1;
    std::string kind;                              // name of the identity row, for people reading bench files
    std::map<int, std::array<int16_t, 4>> objects; // object index -> four data words
    std::array<Axis, 4> axes;
    std::map<std::pair<int, int>, int32_t> params; // drive parameters by (group, number); (5, 0) firmware
    int32_t intStatus = 0;
    int32_t intCount = 0;
    IoModule io;           // a digital I/O module's state (unused by other kinds)
    HxModules hx;          // an HX1SR coupler's extension modules
    AnalogModule analog;   // an NL-4AI's or NL-4AO's channels
    int16_t moveFault = 0; // what the point moves of this slave answer instead of moving (0: none)
    // Last message request, answered by the next get_message.
    bool msgPending = false;
    int msgIndex = 0, msgSub = 0;
};

struct MotionCard {
    int16_t cardNo = 0;
    int16_t version = 96;
    bool running = false;  // its processor has been booted
    bool busReady = false; // initial_bus2 done
    bool ringStarted = false;
    // faults
    bool bootFails = false;
    int16_t busInitError = 0; // per-card code behind 904
    int16_t ringError = 0;    // status of start_ring
    int16_t versionError = 0; // status of get_card_version
    int16_t deviceTableError = 0;
    uint32_t cycleIrqNodes = 0; // nodes (bit node-1) that raise an interrupt every bus cycle
    uint32_t extraNodeBits = 0; // node-table bits of no slave (a ring reporting node 13 and above)
    int16_t cardtypeError = 0;  // pending per-card code, cleared by clear_cardtype_errorcode
    std::array<Slave, 12> slaves;
    uint16_t deviceTable = 0;
    // status values
    int32_t cycleTimeUs = 1000;
    int16_t connectStatus = 1;
    int16_t alarmCode = 0;
    int32_t sdoRetry = 0;
    int32_t mailboxErrors = 0;
    std::array<int32_t, 4> dsp{};
    int32_t dioOut = 0, dioIn = 0;
    int16_t lastErrorNode = 0;
    std::array<int32_t, 2> txErrors{}; // card-wide Tx error counters, channels A and B
    PidTable pid;                      // what the card's PID functions were given
    // The last reply a slave gave to an object message: identifier (low 4
    // bits the node) and its eight bytes.
    int16_t sdoIdentifier = 0;
    std::array<uint8_t, 8> sdoReply{};
    // modes
    int16_t ddaEnable = 0;
    std::deque<std::array<int32_t, 12>> dda;
    int32_t functionTime = 1000;
    int16_t axisMode = 0, fifoMode = 0, switchBuffer = 0, sixAxis = 0;
    int64_t fifoLength = 0;
    bool linked = false;
    int64_t nextCycleUs = 0; // model time of the card's next bus cycle
};

struct SecondCard {
    int16_t cardNo = 0;
    int16_t version = 300;
    int16_t initStatus = 0; // what _n750_initial_card answers (26, a fault, or 0)
    bool initialized = false;
    bool linked = false;
    std::array<int32_t, 4> intStatus{};
    std::array<int32_t, 4> intCount{};
    N750Card motion; // the four axes
};

// A digital-I/O card: its driver instance, card number and the rest of its
// bench entry (wiring, faults) as JSON text for the card's own model.
struct DioCard {
    int instance = 0;
    int16_t cardNo = 0;
    std::string config;
};

// An interrupt waiting for the process that linked it: (link routine, card, source).
using Event = std::tuple<int, int16_t, int16_t>;

class Bench {
  public:
    Bench();
    ~Bench();

    // Replaces the whole bench. Throws std::runtime_error with a readable
    // message when the description is wrong.
    void load(const nlohmann::json &j);
    void loadDefault();
    nlohmann::json describe() const;
    static const char *defaultBenchText();

    // Clock
    ClockMode clockMode = ClockMode::Real;
    int64_t quantumUs = 1000;
    int64_t nowUs() const { return now_; }
    // Runs the model up to model time t (bus cycles in between).
    void advanceTo(int64_t t);
    void advanceBy(int64_t us) { advanceTo(now_ + us); }

    // Cards, in the order the libraries enumerate them.
    std::vector<MotionCard> cards;
    std::vector<SecondCard> secondCards;
    std::vector<DioCard> dioCards;
    bool motionOpen = false;
    bool secondOpen = false;
    int16_t busCodes[16] = {};

    // Lookup by card number among opened cards; nullptr if none.
    MotionCard *card(int cardNo);
    SecondCard *secondCard(int cardNo);
    // Slave by node id 1..12 on a card, present or not.
    Slave *slave(MotionCard &c, int node);

    // Raises an interrupt of a slave node (or second-card axis) for every
    // process that linked one.
    void raiseNodeInterrupt(int cardNo, int node, int32_t status);
    void raiseAxisInterrupt(int cardNo, int axis, int32_t status);
    void raiseN750Events(SecondCard &c);

    // Interrupt links: per client (pid, library file) the routines and cards
    // linked, and the events pending for it (a set: repeated interrupts of one
    // source coalesce, so nothing queues without bound).
    struct Client {
        std::set<std::pair<int, int16_t>> links; // (link routine id, card)
        std::set<Event> pending;
    };
    std::map<std::pair<int, std::string>, Client> clients;
    void link(int pid, const std::string &file, int routine, int16_t card, bool on);
    void dropClient(int pid);
    // Increments each time something is added to a pending set.
    uint64_t eventSerial = 0;

  private:
    void cycle(MotionCard &c); // one bus cycle of a card
    int64_t now_ = 0;
};

// Identity of the slave kinds the bench knows by name ("T2", "NL-4AI", ...).
struct SlaveKind {
    const char *name;
    uint32_t deviceType;
    uint32_t identity;
    int axes; // slots that move
};
const std::vector<SlaveKind> &slaveKinds();
const SlaveKind *findSlaveKind(const std::string &name);

} // namespace sim
