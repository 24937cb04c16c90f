// The drive's own modes, reached through object messages: its profile
// moves, homing, torque mode and velocity mode. Each setting answers like
// an object write and becomes the card's last reply.
#include <cmath>

#include "routines.h"

namespace sim {

namespace {

// Objects of the drive's own range the settings write.
constexpr int kObjSpeedProfile = 0x3100;
constexpr int kObjTarget = 0x3101;
constexpr int kObjHomeConfig = 0x3110;
constexpr int kObjHomeStart = 0x3111;
constexpr int kObjTorque = 0x3120;
constexpr int kObjVelocity = 0x3130;
constexpr uint8_t kWriteAnswer = 0x60;

constexpr int32_t kMaxTorque = 3000; // per mille of rated

int16_t speedProfile(AxisRef &r, wire::Call &c)
{
    double maxVel = static_cast<double>(c.in(3)), tacc = c.f64(4), tdec = c.f64(5);
    if (!(maxVel > 0))
        return kSpeedError;
    if (!(tacc >= 0 && tacc <= 3600) || !(tdec >= 0 && tdec <= 3600))
        return kAccTimeError;
    r.axis->drvMaxVel = maxVel;
    r.axis->drvTacc = tacc;
    r.axis->drvTdec = tdec;
    recordReply(*r.card, r.node, kWriteAnswer, kObjSpeedProfile, 1, static_cast<int32_t>(c.in(3)));
    return kOk;
}

// The drive moves on its own profile to a position of its frame; from rest only.
template <bool Absolute> int16_t driveMove(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    double from = a.servoCommand();
    double target = static_cast<double>(c.in(3)) + (Absolute ? 0 : from);
    if (int16_t st = a.mayMove(target > from ? 1 : target < from ? -1 : 0))
        return st;
    if (a.busy())
        return a.refuse(kMotionBusy);
    Move m;
    m.target = target;
    m.maxVel = a.drvMaxVel;
    m.tacc = a.drvTacc;
    m.tdec = a.drvTdec;
    m.onDrive = true;
    if (int16_t st = a.queueMove(m))
        return st;
    recordReply(*r.card, r.node, kWriteAnswer, kObjTarget, Absolute ? 1 : 2, static_cast<int32_t>(c.in(3)));
    return kOk;
}

// (card, node, slot, mode, offset, low speed, high speed, Tacc). Speeds are
// rpm on drives, pulses/s on pulse axes.
int16_t homeConfig(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    int64_t mode = c.in(3), low = c.in(5), high = c.in(6);
    double tacc = c.f64(7);
    a.homeCfgError = kOk;
    if (mode != 0 && mode != 1)
        a.homeCfgError = kNoSupportMode;
    else if (low <= 0 || high <= 0)
        a.homeCfgError = kSpeedError;
    else if (!(tacc >= 0 && tacc <= 3600))
        a.homeCfgError = kAccTimeError;
    if (a.homeCfgError)
        return a.homeCfgError;
    a.homeCfg = {static_cast<int16_t>(mode), static_cast<int32_t>(c.in(4)), static_cast<int16_t>(low),
                 static_cast<int16_t>(high), tacc};
    a.pulseAxis = (r.slave->identity & 0xF000) != 0x6000;
    recordReply(*r.card, r.node, kWriteAnswer, kObjHomeConfig, 1, static_cast<int32_t>(mode));
    return kOk;
}

int16_t homeMove(AxisRef &r, wire::Call &)
{
    Axis &a = *r.axis;
    if (int16_t st = a.mayMove(0))
        return st;
    if (a.homeCfgError)
        return a.refuse(a.homeCfgError);
    if (a.busy())
        return a.refuse(kMotionBusy);
    a.pendingHome = a.pending = true;
    recordReply(*r.card, r.node, kWriteAnswer, kObjHomeStart, 0, a.homeCfg.mode);
    return kOk;
}

// The drive enters a mode from rest (114 while it moves otherwise).
int16_t enterMode(Axis &a, DriveMode m)
{
    if (a.mode == m)
        return kOk;
    if (a.busy())
        return a.refuse(kMotionBusy);
    a.mode = m;
    a.vTarget = a.torque = a.torqueTarget = 0;
    a.drv = a.x;
    return kOk;
}

// A torque or speed for the mode the drive is in: 130 in another mode, 310
// beyond the range, then the checks of every move in its direction.
int16_t commandInMode(Axis &a, DriveMode m, int64_t v, int64_t range)
{
    if (a.mode != m)
        return a.refuse(kNoSupportMode);
    if (v < -range || v > range)
        return a.refuse(kApiInputError);
    return a.mayMove(v > 0 ? 1 : v < 0 ? -1 : 0);
}

// Torque mode with its slope: milliseconds for a change of the rated torque.
int16_t torqueMode(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    int64_t slope = c.in(3);
    if (slope < 0 || slope > 60000)
        return kApiInputError;
    if (int16_t st = enterMode(a, DriveMode::Torque))
        return st;
    a.torqueSlopeMs = static_cast<int32_t>(slope);
    recordReply(*r.card, r.node, kWriteAnswer, kObjTorque, 1, static_cast<int32_t>(slope));
    return kOk;
}

int16_t torque(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    int64_t t = c.in(3);
    if (int16_t st = commandInMode(a, DriveMode::Torque, t, kMaxTorque))
        return st;
    a.torqueTarget = static_cast<double>(t);
    a.pending = true;
    recordReply(*r.card, r.node, kWriteAnswer, kObjTorque, 2, static_cast<int32_t>(t));
    return kOk;
}

int16_t velocityMode(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    double tacc = c.f64(3), tdec = c.f64(4);
    if (!(tacc >= 0 && tacc <= 3600) || !(tdec >= 0 && tdec <= 3600))
        return kAccTimeError;
    if (int16_t st = enterMode(a, DriveMode::Velocity))
        return st;
    a.velTacc = tacc;
    a.velTdec = tdec;
    recordReply(*r.card, r.node, kWriteAnswer, kObjVelocity, 1, static_cast<int32_t>(std::lround(tacc * 1000)));
    return kOk;
}

// The target speed in 0.1 rpm: speeding up takes Tacc for the change,
// slowing down (or down to a reversal) Tdec.
int16_t velocity(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    int64_t v = c.in(3);
    if (int16_t st = commandInMode(a, DriveMode::Velocity, v, 32768))
        return st;
    double target = a.pps(static_cast<double>(v) / 10);
    double now = a.vel;
    bool reverse = now != 0 && (target == 0 || (now > 0) != (target > 0));
    double keep = reverse ? 0 : std::min(std::fabs(now), std::fabs(target));
    a.accRate = rate(std::fabs(target) - keep, a.velTacc);
    a.decRate = rate(std::fabs(now) - keep, a.velTdec);
    a.vTarget = target;
    a.pending = true;
    recordReply(*r.card, r.node, kWriteAnswer, kObjVelocity, 2, static_cast<int32_t>(v));
    return kOk;
}

} // namespace

void registerDriveRoutines()
{
    registerHandler("_RVK_01_set_sdo_driver_speed_profile", onAxis<speedProfile>);
    registerHandler("_RVK_01_start_sdo_driver_a_move", onAxis<driveMove<true>>);
    registerHandler("_RVK_01_start_sdo_driver_r_move", onAxis<driveMove<false>>);
    registerHandler("_RVK_01_set_home_config", onAxis<homeConfig>);
    registerHandler("_RVK_01_set_home_move", onAxis<homeMove>);
    registerHandler("_RVK_01_set_torque_mode", onAxis<torqueMode>);
    registerHandler("_RVK_01_set_torque", onAxis<torque>);
    registerHandler("_RVK_01_set_velocity_mode", onAxis<velocityMode>);
    registerHandler("_RVK_01_set_velocity", onAxis<velocity>);
}

} // namespace sim
