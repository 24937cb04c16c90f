// One axis of a slave in model time: the card's command counter, the drive's
// command and the feedback that follows it with a lag, the drive's own modes
// (profile moves, homing, torque, velocity), limit switches and alarms.
// servo-model.md describes what a program sees of it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>

#include <nlohmann/json_fwd.hpp>

namespace sim {

// Codes the axis answers besides the addressing ones.
enum AxisStatus : int16_t {
    kRangeError = 112,   // the move runs into a limit switch or a soft limit
    kMotionBusy = 114,   // the axis is busy with a move of another kind
    kSpeedError = 116,   // a speed of 0 or below
    kAccTimeError = 117, // a negative or unreadable time
    kBufferFull = 127,   // the axis buffer holds kAxisBufferDepth moves
    kNoSupportMode = 130,
    kApiInputError = 310, // a value out of its range
    kDriverError = 323,   // the drive stands in alarm (servo off: kSvOff)
};

// Alarm codes the model raises on its own (a test injects any other).
constexpr int16_t kAlarmFollowingError = 0x24;

constexpr size_t kAxisBufferDepth = 2048;

// The rate that changes a value by dv in t seconds; a time of 0 changes it at once.
inline double rate(double dv, double t)
{
    return t > 0 ? dv / t : INFINITY;
}

// Operating modes of the drive (status word bits 0-3).
enum class DriveMode : int16_t { Interpolation = 0, Profile = 1, Homing = 2, Torque = 3, Velocity = 4 };

// One speed ramp of a profile: from v0 to v1 (pulses/s, magnitudes) in t
// seconds, straight or S-shaped (a half cosine: acceleration without steps).
struct Ramp {
    double t = 0, v0 = 0, v1 = 0;
    bool s = false;
};

// A move's speed along its direction, closed-form in time, so that it ends
// exactly on its distance at its duration.
struct Profile {
    std::array<Ramp, 3> ramps{};
    int n = 0;
    bool endless = false; // a continuous move: the last ramp's end speed holds
    double duration() const;
    double distance() const;
    // Distance covered, speed and phase (1 accelerating, 2 at speed,
    // 3 decelerating) at time t after the start.
    void at(double t, double &s, double &v, int &phase) const;
};

Profile trapezoid(double dist, double strVel, double maxVel, double tacc, double tdec, bool scurve);
Profile continuous(double strVel, double maxVel, double tacc, bool scurve);
Profile rampDown(double v, double tdec);

// A move waiting in the axis buffer: where it ends (the card's command frame,
// or the drive's own frame for the drive's profile moves) and how it goes.
struct Move {
    double target = 0;
    double strVel = 0, maxVel = 0, tacc = 0, tdec = 0;
    bool scurve = false;
    bool endless = false; // continuous, in direction dir
    int dir = 1;
    bool onDrive = false; // the drive's own profile generator moves, not the card
};

struct HomeConfig {
    int16_t mode = 1;
    int32_t offset = 0;
    int16_t low = 60, high = 600; // rpm for drives, pulses/s for pulse axes
    double tacc = 0.1;
};

// What a bench file or the control client sets on an axis.
struct AxisSettings {
    double pulsesPerRev = 10000;
    double home = 0; // home switch edge: on at and below it
    std::optional<double> pel, mel, softPlus, softMinus;
    double followingLimit = 50000; // pulses of following error before the drive alarms
    int32_t diExtra = 0;           // further input bits of the DI word
};

struct Axis {
    AxisSettings set;
    bool pulseAxis = false; // homing speeds in pulses/s, not rpm

    // Positions. The drive works in its own frame (x, drv); it reports them
    // shifted by offset (set_position, homing). The card's command counts on
    // its own; in interpolation its changes drive the drive's command.
    double cmd = 0, drv = 0, x = 0, offset = 0;
    double vel = 0;    // speed of whatever moves the drive's command, pulses/s
    double fbVel = 0;  // feedback speed
    double torque = 0; // per mille of rated
    int16_t phase = 0; // 1, 2, 3 while a move accelerates, runs, decelerates
    bool svon = false;
    bool stalled = false; // fault: the feedback holds still
    int16_t alarm = 0;
    DriveMode mode = DriveMode::Interpolation;

    // The running move (card or drive profile) and the buffer behind it.
    bool active = false;
    Move cur;
    Profile prof;
    double t = 0, origin = 0;
    double lastTarget = 0;
    std::deque<Move> queue;
    bool pending = false;     // a drive command waits for the next bus cycle
    bool pendingHome = false; // a home move starts at the next bus cycle
    bool stopping = false;

    // Sync: an armed axis holds its buffer until the card's sync start.
    bool syncArmed = false;
    size_t released = 0;

    // The drive's velocity loop (velocity mode and homing): target speed
    // and the rates to reach it.
    double vTarget = 0, accRate = 0, decRate = 0;
    double velTacc = 0, velTdec = 0;

    // The drive's own profile for its position moves (pulses/s, seconds).
    double drvMaxVel = 10000, drvTacc = 0.1, drvTdec = 0.1;

    HomeConfig homeCfg;
    int16_t homeCfgError = 0; // why the last home configuration was refused: home moves refuse too
    int homePhase = 0;        // 1 search, 2 leave at low speed, 3 to the edge plus offset
    bool homed = false, homeError = false;

    double torqueTarget = 0;
    int32_t torqueSlopeMs = 0;

    int16_t motionErrorCode = 0;
    int32_t motionErrorCount = 0;
    int16_t monitorCode = 0;
    int16_t stopRequest = 0; // control word bit while a stop is under way

    // Pulse-axis settings.
    int16_t pelPolarity = 0, melPolarity = 0, svonPolarity = 0, do2 = 0;
    int16_t ipulserMode = 0, opulserMode = 0, homingRatio = 1, almPolarity = 0;
    int32_t gearNum = 1, gearDen = 1;
    int16_t gearOn = 0;
    int32_t statusBits = 0; // further bits as the slave reports them (bench)

    // Readings.
    double feedback() const { return x + offset; }
    double servoCommand() const { return drv + offset; }
    double rpm(double pps) const { return pps * 60.0 / set.pulsesPerRev; }
    double pps(double rpm) const { return rpm * set.pulsesPerRev / 60.0; }
    double homeSpeed(int16_t v) const { return pulseAxis ? v : pps(v); }
    bool homeSwitch() const { return x <= set.home; }
    bool pelOn() const { return set.pel && x >= *set.pel; }
    bool melOn() const { return set.mel && x <= *set.mel; }
    bool softPlusOn() const { return set.softPlus && feedback() >= *set.softPlus; }
    bool softMinusOn() const { return set.softMinus && feedback() <= *set.softMinus; }
    bool busy() const;
    int16_t motionState() const;
    int32_t statusWord() const;
    int16_t controlWord() const;
    int32_t diWord() const;
    int32_t doWord() const;
    // What the monitor word shows for the selected code; false for an unknown code.
    static bool monitorKnown(int64_t code);
    int32_t monitor() const;
    // Where the buffered moves end (relative moves count from here).
    double queueEnd() const;

    // Refuses a move: records the code as the last motion error.
    int16_t refuse(int16_t code);
    // The checks every move passes: alarm, servo, a limit in its direction (+1/-1, 0 none).
    int16_t mayMove(int dir);
    int16_t queueMove(const Move &m);

    // Stops at once (emergency stop, limit, alarm, servo off).
    void stopNow();
    // Decelerates to a stop in tdec seconds.
    void stopIn(double tdec);
    void raiseAlarm(int16_t code);
    // An alarm reset: the code and the alarm bit go, the servo stays off.
    void clearAlarm()
    {
        raiseAlarm(0);
        statusBits &= ~(1 << 9);
    }
    void servo(bool on);

    // One bus cycle of dt seconds.
    void cycle(double dt);

    nlohmann::json describe() const;

  private:
    void startMove(const Move &m);
    void runProfile(double dt);
    void runVelocity(double dt);
    void runHoming();
    void runTorque(double dt);
    void follow(double dt);
    void checkLimits();
};

} // namespace sim
