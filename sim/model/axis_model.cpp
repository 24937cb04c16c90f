// The axis in model time: each bus cycle moves the card's command or the
// drive's own command, lets the feedback follow, and watches limits and the
// following error.
#include <algorithm>
#include <cmath>

#include "axis.h"
#include "bench.h"

namespace sim {

namespace {

constexpr double kLagS = 0.004;           // time constant of the feedback behind the drive's command
constexpr double kRatedAccRpmS = 50000;   // rated torque accelerates the bare motor this fast
constexpr double kCoulomb = 50;           // friction, per mille of rated torque
constexpr double kViscous = 950.0 / 3000; // per mille per rpm: rated torque runs at 3000 rpm
constexpr double kRatedRpm = 3000;

int sign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The torque a moving motor needs: acceleration, friction and viscous drag.
double torqueFor(double accRpmS, double rpm)
{
    if (rpm == 0 && accRpmS == 0)
        return 0;
    return accRpmS / kRatedAccRpmS * 1000 + sign(rpm) * kCoulomb + kViscous * rpm;
}

} // namespace

bool Axis::busy() const
{
    return active || !queue.empty() || pending || homePhase != 0 || vel != 0 ||
           (mode == DriveMode::Torque && torqueTarget != 0);
}

int16_t Axis::motionState() const
{
    if (!active && !queue.empty() && syncArmed && released == 0)
        return 6;
    if (pending || (!active && !queue.empty()))
        return 5;
    if (phase == 0 && x != drv)
        return 3; // the command stands, the motor still comes to it
    return phase;
}

int32_t Axis::statusWord() const
{
    int32_t bits = statusBits;
    bits |= static_cast<int32_t>(mode) & 0xF;
    if (homeSwitch())
        bits |= 1 << 4;
    if (std::fabs(drv - x) > set.followingLimit / 2)
        bits |= 1 << 5; // warning: half the permitted following error
    if (!alarm)
        bits |= 1 << 6; // drive ready
    if (busy())
        bits |= 1 << 7;
    if (svon)
        bits |= 1 << 8;
    if (alarm)
        bits |= 1 << 9;
    if (!busy() && x == drv)
        bits |= 1 << 10; // target reached: command done, feedback on it
    if (homed)
        bits |= 1 << 12;
    if (homeError)
        bits |= 1 << 13;
    if (pelOn())
        bits |= 1 << 14;
    if (melOn())
        bits |= 1 << 15;
    return bits;
}

int16_t Axis::controlWord() const
{
    int v = (svon ? 1 : 0) | (stopRequest ? 4 : 0) | ((static_cast<int>(mode) & 7) << 4) | (syncArmed ? 0x100 : 0);
    return static_cast<int16_t>(v);
}

int32_t Axis::diWord() const
{
    return (pelOn() ? 1 : 0) | (melOn() ? 2 : 0) | (homeSwitch() ? 4 : 0) | set.diExtra;
}

int32_t Axis::doWord() const
{
    return (svon ? 1 : 0) | (do2 ? 2 : 0);
}

bool Axis::monitorKnown(int64_t code)
{
    return code >= 0 && code <= 5;
}

int32_t Axis::monitor() const
{
    switch (monitorCode) {
    case 1:
        return static_cast<int32_t>(std::lround(rpm(fbVel)));
    case 2:
        return static_cast<int32_t>(std::lround(torque));
    case 3:
        return static_cast<int32_t>(std::lround(servoCommand()));
    case 4:
        return static_cast<int32_t>(std::lround(feedback()));
    case 5:
        return diWord();
    default:
        return static_cast<int32_t>(std::lround(drv - x)); // following error
    }
}

double Axis::queueEnd() const
{
    if (!queue.empty())
        return queue.back().target;
    if (active && !cur.onDrive)
        return lastTarget;
    return cmd;
}

int16_t Axis::refuse(int16_t code)
{
    motionErrorCode = code;
    // Counts on for ever, wrapping as a 32-bit counter does.
    motionErrorCount = static_cast<int32_t>(static_cast<uint32_t>(motionErrorCount) + 1);
    return code;
}

int16_t Axis::mayMove(int dir)
{
    if (alarm)
        return refuse(kDriverError);
    if (!svon)
        return refuse(kSvOff);
    if ((dir > 0 && (pelOn() || softPlusOn())) || (dir < 0 && (melOn() || softMinusOn())))
        return refuse(kRangeError);
    return 0;
}

int16_t Axis::queueMove(const Move &m)
{
    if (queue.size() >= kAxisBufferDepth)
        return refuse(kBufferFull);
    // Nothing can follow a continuous move, nor a card move a drive mode in motion.
    if ((active && cur.endless) || (!queue.empty() && queue.back().endless) ||
        (mode != DriveMode::Interpolation && mode != DriveMode::Profile && busy()))
        return refuse(kMotionBusy);
    queue.push_back(m);
    return 0;
}

void Axis::startMove(const Move &m)
{
    cur = m;
    t = 0;
    active = true;
    stopping = false;
    origin = m.onDrive ? drv : cmd;
    if (m.onDrive)
        cur.target = m.target - offset; // the drive works in its own frame
    if (m.endless) {
        prof = continuous(m.strVel, m.maxVel, m.tacc, m.scurve);
    } else {
        double dist = cur.target - origin;
        cur.dir = dist >= 0 ? 1 : -1;
        prof = trapezoid(std::fabs(dist), m.strVel, m.maxVel, m.tacc, m.tdec, m.scurve);
    }
    lastTarget = m.target;
}

void Axis::runProfile(double dt)
{
    t += dt;
    double s = 0, v = 0;
    int ph = 0;
    prof.at(t, s, v, ph);
    bool done = !prof.endless && t >= prof.duration();
    double p = done ? cur.target : origin + cur.dir * s;
    if (cur.onDrive) {
        drv = p;
    } else {
        drv += p - cmd;
        cmd = p;
    }
    vel = done ? 0 : cur.dir * v;
    phase = static_cast<int16_t>(done ? 0 : ph);
    if (done) {
        active = stopping = false;
        stopRequest = 0;
    }
}

void Axis::runVelocity(double dt)
{
    double v = vel;
    auto toward = [&](double goal, double r) {
        v = v < goal ? std::min(goal, v + r * dt) : std::max(goal, v - r * dt);
    };
    if (v != 0 && (vTarget == 0 || (v > 0) != (vTarget > 0)))
        toward(0, decRate);
    else if (std::fabs(vTarget) < std::fabs(v))
        toward(vTarget, decRate);
    else
        toward(vTarget, accRate);
    phase = static_cast<int16_t>(std::fabs(v) > std::fabs(vel)   ? 1
                                 : std::fabs(v) < std::fabs(vel) ? 3
                                 : v != 0                        ? 2
                                                                 : 0);
    vel = v;
    drv += v * dt;
    if (v == 0 && vTarget == 0)
        stopRequest = 0;
}

// Home mode 1: search minus at the high speed onto the switch, stop, leave it
// plus at the low speed, stop, return to its edge plus the offset; there
// both positions become 0. Mode 0 takes the place where the axis stands.
void Axis::runHoming()
{
    auto finish = [&] {
        offset = -x;
        drv = x;
        cmd = 0;
        lastTarget = 0;
        homed = true;
        homePhase = 0;
    };
    double low = homeSpeed(homeCfg.low);
    switch (homePhase) {
    case 1: // search
        if (homeSwitch())
            vTarget = 0, homePhase = 2;
        break;
    case 2: // stop on the switch, then leave it slowly
        if (vel == 0)
            vTarget = low, homePhase = 3;
        break;
    case 3: // the edge
        if (!homeSwitch())
            vTarget = 0, homePhase = 4;
        break;
    case 4: // stop past the edge, then move back onto edge plus offset
        if (vel == 0) {
            Move m;
            m.target = set.home + homeCfg.offset + offset; // startMove takes the drive's reported frame
            m.maxVel = low;
            m.tacc = m.tdec = std::isinf(accRate) ? 0 : low / accRate;
            m.onDrive = true;
            DriveMode keep = mode;
            startMove(m);
            mode = keep;
            homePhase = 5;
        }
        break;
    case 5:
        if (!active && x == drv)
            finish();
        break;
    case 6: // mode 0, at once
        if (x == drv)
            finish();
        break;
    default:
        break;
    }
}

void Axis::runTorque(double dt)
{
    double step = torqueSlopeMs > 0 ? 1000.0 * dt * 1000 / torqueSlopeMs : INFINITY;
    torque = torque < torqueTarget ? std::min(torqueTarget, torque + step) : std::max(torqueTarget, torque - step);
    double r = rpm(vel);
    double friction = r != 0 ? sign(r) * kCoulomb + kViscous * r : std::clamp(torque, -kCoulomb, kCoulomb);
    double next = r + (torque - friction) / 1000 * kRatedAccRpmS * dt;
    if (r != 0 && sign(next) != sign(r))
        next = 0; // friction stops the motor; it does not reverse it
    next = std::clamp(next, -2 * kRatedRpm, 2 * kRatedRpm);
    if (stalled)
        next = 0;
    double v = pps(next);
    phase = static_cast<int16_t>(std::fabs(v) > std::fabs(vel)   ? 1
                                 : std::fabs(v) < std::fabs(vel) ? 3
                                 : v != 0                        ? 2
                                                                 : 0);
    vel = v;
    fbVel = v;
    x += v * dt;
    drv = x;
}

void Axis::follow(double dt)
{
    double before = x;
    if (!stalled) {
        double e = drv - x;
        x = std::fabs(e) < 0.5 ? drv : x + e * std::min(1.0, dt / kLagS);
    }
    double v = (x - before) / dt;
    double acc = (v - fbVel) / dt;
    fbVel = v;
    torque = std::clamp(torqueFor(rpm(acc), rpm(v)), -3000.0, 3000.0);
}

void Axis::checkLimits()
{
    int dir = sign(vel);
    if ((dir > 0 && (pelOn() || softPlusOn())) || (dir < 0 && (melOn() || softMinusOn()))) {
        bool homing = homePhase != 0;
        stopNow();
        refuse(kRangeError);
        homeError = homeError || homing;
    }
    if (svon && std::fabs(drv - x) > set.followingLimit)
        raiseAlarm(kAlarmFollowingError);
}

void Axis::stopNow()
{
    active = stopping = pending = pendingHome = false;
    queue.clear();
    released = 0;
    vel = vTarget = 0;
    phase = 0;
    homePhase = 0;
    torqueTarget = 0;
    stopRequest = 0;
    if (mode == DriveMode::Torque) {
        torque = 0;
        drv = x;
    }
}

void Axis::stopIn(double tdec)
{
    queue.clear();
    released = 0;
    pending = pendingHome = false;
    stopRequest = 1;
    if (active) {
        double v = std::fabs(vel);
        origin = cur.onDrive ? drv : cmd;
        cur.dir = vel < 0 ? -1 : 1;
        prof = rampDown(v, tdec);
        cur.endless = false;
        cur.target = origin + cur.dir * prof.distance();
        lastTarget = cur.onDrive ? cur.target + offset : cur.target;
        t = 0;
        stopping = true;
        homePhase = 0;
        return;
    }
    homePhase = 0;
    vTarget = 0;
    decRate = rate(std::fabs(vel), tdec);
    torqueTarget = 0;
}

void Axis::raiseAlarm(int16_t code)
{
    if (code == 0) {
        alarm = 0;
        return;
    }
    bool moving = busy();
    bool homing = homePhase != 0;
    stopNow();
    svon = false;
    drv = x;
    alarm = code;
    if (moving)
        refuse(kDriverError);
    homeError = homeError || homing;
}

void Axis::servo(bool on)
{
    if (!on)
        stopNow();
    svon = on;
    drv = x; // the drive takes its command from where the motor stands
}

void Axis::cycle(double dt)
{
    pending = false;
    if (!svon) {
        drv = x;
        vel = fbVel = torque = 0;
        phase = 0;
        return;
    }
    if (pendingHome) {
        pendingHome = false;
        mode = DriveMode::Homing;
        homed = homeError = false;
        homePhase = homeCfg.mode == 0 ? 6 : homeSwitch() ? 2 : 1;
        vTarget = homePhase == 1 ? -homeSpeed(homeCfg.high) : 0;
        accRate = decRate = rate(std::fabs(homeSpeed(homeCfg.high)), homeCfg.tacc);
    }
    if (!active && !queue.empty() && (!syncArmed || released > 0) && homePhase == 0) {
        if (syncArmed)
            --released;
        Move m = queue.front();
        queue.pop_front();
        mode = m.onDrive ? DriveMode::Profile : DriveMode::Interpolation;
        startMove(m);
    }
    if (active)
        runProfile(dt);
    else if (mode == DriveMode::Velocity || (homePhase >= 1 && homePhase <= 4))
        runVelocity(dt);
    else if (mode == DriveMode::Torque)
        runTorque(dt);
    else
        vel = 0, phase = 0;
    if (homePhase)
        runHoming();
    if (mode != DriveMode::Torque)
        follow(dt);
    checkLimits();
}

} // namespace sim
