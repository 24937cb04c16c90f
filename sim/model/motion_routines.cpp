// Axis motion on the card's interpolation: servo on, point-to-point moves
// (trapezoid and S-curve, relative and absolute), continuous moves, stops,
// sync starts, R-line moves, alarm reset and what motion_done and
// motion_status report.
#include <cmath>

#include "routines.h"

namespace sim {

namespace {

int16_t servoOn(AxisRef &r, wire::Call &c)
{
    bool on = c.in(3) != 0;
    if (on && r.axis->alarm)
        return kDriverError;
    r.axis->servo(on);
    return kOk;
}

// 116 for speeds, 117 for times, each recorded as the axis's motion error.
int16_t checkProfile(Axis &a, double strVel, double maxVel, double tacc, double tdec)
{
    if (!(maxVel > 0) || !(strVel >= 0))
        return a.refuse(kSpeedError);
    if (!(tacc >= 0 && tacc <= 3600) || !(tdec >= 0 && tdec <= 3600))
        return a.refuse(kAccTimeError);
    return kOk;
}

// A point move with arguments (card, node, slot, distance or position,
// start speed, max speed, Tacc, Tdec); relative moves count from where the
// buffered moves end.
int16_t pointMove(Axis &a, const wire::Call &c, bool absolute, bool scurve)
{
    double end = a.queueEnd();
    double target = static_cast<double>(c.in(3)) + (absolute ? 0 : end);
    if (int16_t st = a.mayMove(target > end ? 1 : target < end ? -1 : 0))
        return st;
    Move m;
    m.target = target;
    m.strVel = static_cast<double>(c.in(4));
    m.maxVel = static_cast<double>(c.in(5));
    m.tacc = c.f64(6);
    m.tdec = c.f64(7);
    m.scurve = scurve;
    if (int16_t st = checkProfile(a, m.strVel, m.maxVel, m.tacc, m.tdec))
        return st;
    return a.queueMove(m);
}

template <bool Absolute, bool SCurve> int16_t pointRoutine(AxisRef &r, wire::Call &c)
{
    return pointMove(*r.axis, c, Absolute, SCurve);
}

// The pulse module's own move: S-curve and absolute are arguments.
int16_t md1Move(AxisRef &r, wire::Call &c)
{
    return pointMove(*r.axis, c, c.in(9) != 0, c.in(8) != 0);
}

// A point move that a slave with a move fault refuses with the fault's code.
template <AxisHandler F> int16_t faultableMove(AxisRef &r, wire::Call &c)
{
    if (r.slave->moveFault)
        return r.slave->moveFault;
    return F(r, c);
}

// Continuous move: (card, node, slot, start speed, max speed, Tacc, dir 0 plus / 1 minus).
template <bool SCurve> int16_t velocityMove(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    int64_t dir = c.in(6);
    if (dir != 0 && dir != 1)
        return a.refuse(kApiInputError);
    if (int16_t st = a.mayMove(dir ? -1 : 1))
        return st;
    Move m;
    m.target = a.queueEnd(); // no end: the target stays where it starts
    m.strVel = static_cast<double>(c.in(3));
    m.maxVel = static_cast<double>(c.in(4));
    m.tacc = c.f64(5);
    m.scurve = SCurve;
    m.endless = true;
    m.dir = dir ? -1 : 1;
    if (int16_t st = checkProfile(a, m.strVel, m.maxVel, m.tacc, 0))
        return st;
    if (a.busy())
        return a.refuse(kMotionBusy);
    return a.queueMove(m);
}

int16_t sdStop(AxisRef &r, wire::Call &c)
{
    double tdec = c.f64(3);
    if (!(tdec >= 0 && tdec <= 3600))
        return kAccTimeError;
    r.axis->stopIn(tdec);
    return kOk;
}

int16_t emgStop(AxisRef &r, wire::Call &)
{
    r.axis->stopNow();
    return kOk;
}

int16_t syncConfig(AxisRef &r, wire::Call &c)
{
    r.axis->syncArmed = c.in(3) != 0;
    r.axis->released = 0;
    return kOk;
}

// Releases what every armed axis of the card holds: all start in the next cycle.
int16_t syncMove(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (!m->ringStarted)
        return kStartRingFirst;
    for (Slave &s : m->slaves)
        for (Axis &a : s.axes)
            if (s.present && a.syncArmed)
                a.released = a.queue.size();
    return kOk;
}

int16_t resetAlarm(AxisRef &r, wire::Call &)
{
    r.axis->clearAlarm();
    return kOk;
}

int16_t motionDone(AxisRef &r, wire::Call &c)
{
    c.out(3, r.axis->motionState());
    return kOk;
}

int16_t motionStatus(AxisRef &r, wire::Call &c)
{
    c.out(3, r.axis->statusWord());
    return kOk;
}

// R-line: every axis of the list moves to its target (absolute) or by it,
// with the common profile; args: card, count, nodes[], slots[], arc, tp1[],
// tp2[], mode, parameter, ratio, angle, angle2, strvel, maxvel, endvel,
// tacc, tdec, curve, absolute.
int16_t msbrLine(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (!m->ringStarted)
        return kStartRingFirst;
    int64_t n = c.in(1);
    if (n < 1 || n > 12)
        return 149; // axis count
    bool absolute = c.in(18) != 0;
    for (uint32_t i = 0; i < n; ++i) {
        int64_t node = c.at(2, i), slot = c.at(3, i);
        if (node < 1 || node > 12 || slot < 0 || slot > 3)
            return kNodeIdError;
        if (!m->slaves[static_cast<size_t>(node - 1)].present)
            return kNoNodeFound;
    }
    for (uint32_t i = 0; i < n; ++i) {
        Axis &a = m->slaves[static_cast<size_t>(c.at(2, i) - 1)].axes[static_cast<size_t>(c.at(3, i))];
        double end = a.queueEnd();
        Move mv;
        mv.target = static_cast<double>(c.at(5, i)) + (absolute ? 0 : end);
        mv.strVel = static_cast<double>(c.in(12));
        mv.maxVel = static_cast<double>(c.in(13));
        mv.tacc = c.f64(15);
        mv.tdec = c.f64(16);
        mv.scurve = c.in(17) != 0;
        int dir = mv.target > end ? 1 : mv.target < end ? -1 : 0;
        if (int16_t st = a.mayMove(dir))
            return st;
        if (int16_t st = checkProfile(a, mv.strVel, mv.maxVel, mv.tacc, mv.tdec))
            return st;
        if (int16_t st = a.queueMove(mv))
            return st;
    }
    return kOk;
}

} // namespace

void registerMotionRoutines()
{
    registerHandler("_RVK_01_ipo_set_svon", onAxis<servoOn>);
    registerHandler("_RVK_01_set_servo", onAxis<servoOn>);
    registerHandler("_RVK_01_start_tr_move", onAxis<faultableMove<pointRoutine<false, false>>>);
    registerHandler("_RVK_01_start_ta_move", onAxis<pointRoutine<true, false>>);
    registerHandler("_RVK_01_start_sr_move", onAxis<pointRoutine<false, true>>);
    registerHandler("_RVK_01_start_sa_move", onAxis<pointRoutine<true, true>>);
    registerHandler("_RVK_01_nl_4px_md1_start_move", onAxis<faultableMove<md1Move>>);
    registerHandler("_RVK_01_tv_move", onAxis<velocityMove<false>>);
    registerHandler("_RVK_01_sv_move", onAxis<velocityMove<true>>);
    registerHandler("_RVK_01_sd_stop", onAxis<sdStop>);
    registerHandler("_RVK_01_emg_stop", onAxis<emgStop>);
    registerHandler("_RVK_01_sync_move_config", onAxis<syncConfig>);
    registerHandler("_RVK_01_sync_move", syncMove);
    registerHandler("_RVK_01_set_ralm", onAxis<resetAlarm>);
    registerHandler("_RVK_01_motion_done", onAxis<motionDone>);
    registerHandler("_RVK_01_motion_status", onAxis<motionStatus>);
    registerHandler("_RVK_01_start_v3_msbrline_move", msbrLine);
}

} // namespace sim
