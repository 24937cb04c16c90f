// The second card's four pulse axes in model time: command and encoder
// counters, point-to-point, line, arc, helix and continuous moves along one
// path geometry, homing, the input signals with their logic settings, the
// I/O status word, and every setting a configuration routine stores.
// second-card-model.md describes what a program sees.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "axis.h"
#include "path.h"

namespace sim {

// Second-card codes of refusals.
enum N750Status : int16_t {
    kN750RangeError = 112,   // a limit is active in the move's direction
    kN750MotionBusy = 114,   // one of the move's axes is moving
    kN750SpeedError = 116,   // maximum speed 0 or below
    kN750AccTimeError = 117, // a negative time
    kN750IoAlarm = 118,      // ALM or EMG is active
    kN750PitchZero = 124,
    kN750AxisCorrelation = 131, // one axis twice in a move
    kN750AngleCalcu = 145,      // no arc through these points
};

// The input signals a bench can assert (control command names in brackets).
enum class N750Signal { ElPlus, ElMinus, Org, Ez, Alm, Emg, Sd, Inp, Di, Ltc, Count };
const char *n750SignalName(N750Signal s); // "el+", "el-", "org", ...

// I/O status word bits.
enum N750Bit : int {
    kRdy,
    kAlm,
    kElPlus,
    kElMinus,
    kOrg,
    kDir,
    kEmg,
    k24V,
    kErc,
    kEz,
    k5V,
    kLtc,
    kSd,
    kInp,
    kSvon,
    kRalm
};

// What `_n750_motion_done` answers.
enum N750Done : int16_t { kDoneAtRest = 0, kDoneAccel = 1, kDoneCruise = 2, kDoneDecel = 3, kDoneHoming = 4 };

// Interrupt factor bits of the events an axis raises.
enum N750Event : uint16_t {
    kEvNormalStop = 0x01,
    kEvNextCommand = 0x02,
    kEvAccelEnd = 0x04,
    kEvDecelStart = 0x08,
    kEvHomeFinish = 0x10,
};

constexpr int64_t kSecondCycleUs = 1000; // the card's motion cycle

// The highest pulse rate of an output: a width step w and fast mode or not.
double n750PulseRate(int width, bool fast);
// How long an ERC pulse of a time code lasts (0 for none).
int64_t n750ErcUs(int code);

// What the configuration routines set, in the form the card acts on.
struct N750Config {
    int16_t almLogic = 0, almMode = 0; // ALM mode 0 stops at once, 1 decelerates
    int16_t inpEnable = 0, inpLogic = 0;
    int16_t elLogic = 0, orgLogic = 0, ezLogic = 0;
    int16_t ltcEdge = 0, ltcSource = 0; // edge 0 rising, 1 falling; source 0 DI, 1 EZ, 2 ORG, 3 MEL
    int16_t ercCode = 0, ercOn = 0;
    int16_t sdEnable = 0, sdLogic = 0, sdMode = 2; // 2 slow down then stop, 3 slow down only
    double sdTime = 0;
    int16_t emgInverse = 0, ralm = 0, dout = 0;
    int16_t outWidth = 0, outFast = 1;
    int16_t feedbackSource = 0, inputMode = 0, inputInverse = 0;
    double moveRatio = 1;
    double gear = 1; // output pulses per command unit
};

struct N750Axis {
    // Bench fields: switch positions (encoder counts), index pulses per turn.
    double pel = 1000000, mel = -1000000, org = 0;
    double orgWidth = 50; // the ORG flag is on within this distance of org
    double pulsesPerTurn = 10000;
    double lagS = 0.002; // the encoder follows the command with this time constant
    std::array<bool, static_cast<size_t>(N750Signal::Count)> forced{}; // asserted by the control client

    double cmd = 0, enc = 0, target = 0, speed = 0;
    // cmd and enc are machine positions (the switches' frame); set_command and
    // set_position shift what the counters read.
    double cmdOffset = 0, encOffset = 0;
    // The feedback counter counted fbBase when what it counts stood at fbAnchor.
    double fbBase = 0, fbAnchor = 0;
    bool svon = false;
    bool doLoop = true;      // the bench wires DO back to DI
    bool ltcWas = false;     // the latch line in the previous cycle
    double ltcPos = 0;       // the feedback counter at the last latch
    bool almLatched = false; // an alarm seen stays until RALM with the input off
    int64_t ercUntilUs = 0;  // the ERC output pulses until this model time
    bool minusDir = false;   // the last motion ran towards minus
    int16_t aMoveSource = 0; // absolute moves count from 0 the command, 1 the encoder
    N750Config cfg;
    // Settings by routine (without its prefix), as given.
    std::map<std::string, std::vector<double>> settings;

    double command() const { return cmd + cmdOffset; }
    // Feedback counts per machine pulse of what the counter counts.
    double fbScale() const;
    double counted() const { return cfg.feedbackSource ? cmd : enc; }
    double rawFeedback() const { return fbBase + (counted() - fbAnchor) * fbScale(); }
    double feedback() const { return std::round(rawFeedback()) + encOffset; }
    // The machine position at which a counter (0 command, 1 feedback) reads v.
    double machineAt(double v, int frame) const;
    int16_t logic(const char *routine, size_t arg = 0) const;
    // Takes the values a configuration routine stored.
    void configure(const std::string &routine, const std::vector<double> &values);
    // Whether a signal is active as the card sees it (after its logic setting).
    bool active(N750Signal s) const;
    // Whether the switch itself makes a signal active at machine position x.
    bool atSwitch(N750Signal s, double x) const;
    // Active for a reason other than the switch (asserted, or an inverting logic).
    bool activeApartFromSwitch(N750Signal s) const;
    bool alarmed() const { return almLatched || active(N750Signal::Alm); }
    // The signal the latch watches, and its state.
    N750Signal latchSource() const;
    bool latchLine() const;
    uint16_t statusWord(int64_t nowUs) const;
    // The general input: asserted by the bench, or the output looped back.
    bool dioInput() const { return forced[static_cast<size_t>(N750Signal::Di)] || (doLoop && cfg.dout != 0); }
    // The time an active SD slows down in: the SD time when one was given.
    double sdTdec() const;
    // The highest pulse rate of the output.
    double pulseCap() const { return n750PulseRate(cfg.outWidth, cfg.outFast != 0); }
    // A control command: a signal "on"/"off" or a bench field and its value.
    // Returns why it was refused, or nothing.
    std::string set(const std::string &what, const std::string &value);
    // One cycle's signal work after the axis moved: the alarm latch and the
    // latch capture, from encoder position e0 and feedback f0 before it.
    void sense(double e0, double f0);
};

// One move of one to three axes: segments run one after the other (homing
// has several), each a path with its speed profile.
struct N750Move {
    struct Segment {
        Path path;
        Profile prof;
        double s0 = 0;                       // where along the path the profile starts
        bool toEnd = true;                   // ends exactly at the path's end (false after a stop)
        N750Signal seek = N750Signal::Count; // a homing search: the signal it looks for
    };
    std::array<int, 3> axes{};
    int n = 1;
    std::deque<Segment> segments;
    double t = 0; // into the first segment
    double s = 0; // distance reached along it
    bool homing = false;
    double stopTdec = 0;  // the time a stop on an active SD decelerates in
    bool slowed = false;  // an SD set to slow down only has slowed it
    bool holding = false; // the path is done; the end waits for INP
    // The path runs in command units; the axes move gear times as far from anchor.
    Point3 anchor{};
    Point3 gear{1, 1, 1};
    double strVel = 0, tdec = 0; // as the move was started
    // Homing: how to go on once a search finds its signal early.
    int homeGroup = 0;
    double homeDir = 1, homeOffset = 0, homeStr = 0, homeMax = 1000, homeTacc = 0.1;

    Point3 machine(const Point3 &p) const
    {
        Point3 m = p;
        for (int i = 0; i < n; ++i) {
            const size_t k = static_cast<size_t>(i);
            m[k] = anchor[k] + (p[k] - anchor[k]) * gear[k];
        }
        return m;
    }
};

// One position-compare channel: a grid of points (start, step, count) or a
// table, on the feedback counter of its source axis.
struct N750Compare {
    enum Mode { None, Count, Table, HighSpeed, Level };
    int16_t enable = 0, source = 0, output = 0, width = 0, gpio = 0;
    Mode mode = None;
    int64_t start = 0, step = 1, points = 0; // the grid: start + k * step, k < points
    std::vector<int32_t> table;
    size_t next = 0; // the next table entry to pass
    int64_t triggers = 0;
    int64_t last = 0; // the source's feedback counter when last looked at

    // Counts the points passed moving from `last` to `now`.
    void pass(int64_t now);
    // Programs a grid and clears the count.
    void grid(Mode m, int64_t from, int64_t by, int64_t count);
    nlohmann::json describe() const;
};

struct N750Card {
    std::array<N750Axis, 4> axes;
    std::array<N750Compare, 2> compare;
    // Interrupt factor bits of the events of the last cycle, per axis.
    std::array<uint16_t, 4> events{};
    std::vector<N750Move> moves;
    int64_t nextCycleUs = 1000;
    int64_t nowUs = 0; // model time of the running cycle

    // A move's axes: none may be moving; all must be different.
    int16_t checkAxes(const int *axes, int n) const;
    // Starts a card move of `n` axes along `path` (command units) with its
    // profile; tdec is the move's deceleration time.
    void start(const int *axes, int n, const Path &path, const Profile &prof, double tdec = 0);
    void startSegments(const int *axes, int n, std::deque<N750Move::Segment> segs, bool homing);
    // Starts a homing of one axis: mode 1..35, offset, speeds.
    void startHoming(int axis, int mode, double offset, double str, double max, double tacc);
    N750Move *moveOf(int axis);
    // Decelerates the axis's move to a stop in tdec seconds (at once for 0).
    void stop(int axis, double tdec);
    void stopNow(int axis);
    bool moving(int axis) const;
    int16_t doneCode(int axis) const;
    // One cycle of dt seconds.
    void cycle(double dt);
    bool idle() const;
    // The counter of an axis was set: compare channels on it start from there.
    void rebaseCompare(int axis);

    nlohmann::json describe(int64_t nowUs) const;
    nlohmann::json describeCompare() const;

  private:
    // One cycle of one move; false when the move ended (it is erased).
    bool step(size_t k, double dt);
    // The path of move k is done: it ends, or waits for INP.
    bool end(size_t k);
    // An SD set to slow down only: the move goes on at its start speed.
    void slowDownOnly(N750Move &m, double tdec);
    // Where a homing goes from `from` once its first search is over.
    std::deque<N750Move::Segment> homeRest(const N750Move &m, const N750Axis &a, double from, bool seekIndex) const;
    // Every axis of the move sees its events (each may have its own factors).
    void raise(const N750Move &m, uint16_t bits)
    {
        for (int i = 0; i < m.n; ++i)
            events[static_cast<size_t>(m.axes[static_cast<size_t>(i)])] |= bits;
    }
    void pulseErc(const N750Move &m);
};

} // namespace sim
