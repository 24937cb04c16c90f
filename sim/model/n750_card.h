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

constexpr int64_t kSecondCycleUs = 1000; // the card's motion cycle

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
    bool svon = false;
    bool doLoop = true;      // the bench wires DO back to DI
    bool ltcWas = false;     // the latch input in the previous cycle
    double ltcPos = 0;       // the feedback counter at the last latch
    bool minusDir = false;   // the last motion ran towards minus
    int16_t aMoveSource = 0; // absolute moves count from 0 the command, 1 the encoder
    // Settings by routine (without its prefix), as given.
    std::map<std::string, std::vector<double>> settings;

    double command() const { return cmd + cmdOffset; }
    double feedback() const { return std::round(enc) + encOffset; }
    int16_t logic(const char *routine, size_t arg = 0) const;
    // Whether a signal is active as the card sees it (after its logic setting).
    bool active(N750Signal s) const;
    uint16_t statusWord() const;
    // The general input: asserted by the bench, or the output looped back.
    bool dioInput() const
    {
        return forced[static_cast<size_t>(N750Signal::Di)] || (doLoop && logic("set_dio_output") != 0);
    }
    // The time an active SD slows down in: the SD time when one was given.
    double sdTdec() const;
    // A control command: a signal "on"/"off" or a bench field and its value.
    // Returns why it was refused, or nothing.
    std::string set(const std::string &what, const std::string &value);
};

// One move of one to three axes: segments run one after the other (homing
// has several), each a path with its speed profile.
struct N750Move {
    struct Segment {
        Path path;
        Profile prof;
        double s0 = 0;     // where along the path the profile starts
        bool toEnd = true; // ends exactly at the path's end (false after a stop)
    };
    std::array<int, 3> axes{};
    int n = 1;
    std::deque<Segment> segments;
    double t = 0; // into the first segment
    double s = 0; // distance reached along it
    bool homing = false;
    double stopTdec = 0; // the time a stop on an active SD decelerates in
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
    nlohmann::json describe() const;
};

struct N750Card {
    std::array<N750Axis, 4> axes;
    std::array<N750Compare, 2> compare;
    // Interrupt factor bits of the events of the last cycle, per axis: bit 0
    // a move ended normally, bit 4 a homing finished.
    std::array<uint16_t, 4> events{};
    std::vector<N750Move> moves;
    int64_t nextCycleUs = 1000;

    // A move's axes: none may be moving; all must be different.
    int16_t checkAxes(const int *axes, int n) const;
    // Starts a move of `n` axes along `path` with its profile.
    void start(const int *axes, int n, const Path &path, const Profile &prof, bool homing = false);
    void startSegments(const int *axes, int n, std::deque<N750Move::Segment> segs, bool homing);
    N750Move *moveOf(int axis);
    // Decelerates the axis's move to a stop in tdec seconds (at once for 0).
    void stop(int axis, double tdec);
    void stopNow(int axis);
    bool moving(int axis) const;
    int16_t doneCode(int axis) const;
    // One cycle of dt seconds.
    void cycle(double dt);
    bool idle() const;

    nlohmann::json describe() const;
    nlohmann::json describeCompare() const;
};

} // namespace sim
