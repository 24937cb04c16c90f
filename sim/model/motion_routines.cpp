// Axis motion: servo on, point-to-point and pulse-module moves, R-line
// moves, and what motion_done and motion_status report while axes move.
#include <cmath>

#include "routines.h"

namespace sim {

namespace {

constexpr size_t kQueueDepth = 50; // moves a slave accepts ahead of the running one

// Motion states of motion_done.
enum MoSt : int16_t { kStopped = 0, kAcc = 1, kMaxVel = 2, kDec = 3, kFifo = 5 };

Axis *axisOf(Bench &b, wire::Call &c, int16_t &st)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m) {
        st = kCardNoError;
        return nullptr;
    }
    if (!m->ringStarted) {
        st = kStartRingFirst;
        return nullptr;
    }
    int64_t node = c.in(1), slot = c.in(2);
    if (node < 1 || node > 12) {
        st = kNodeIdError;
        return nullptr;
    }
    if (slot < 0 || slot > 3) {
        st = kSlotIdError;
        return nullptr;
    }
    Slave *s = b.slave(*m, static_cast<int>(node));
    if (!s->present) {
        st = kNoNodeFound;
        return nullptr;
    }
    st = kOk;
    return &s->axes[static_cast<size_t>(slot)];
}

int16_t queueMove(Axis &a, double dist, double strVel, double maxVel, double tacc, double tdec)
{
    if (a.queue.size() >= kQueueDepth)
        return kMbCmding;
    a.queue.push_back({dist, strVel, maxVel, tacc, tdec});
    return kOk;
}

int16_t servoOn(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    a->svon = c.in(3) != 0;
    if (!a->svon) {
        a->queue.clear();
        a->moving = false;
        a->vel = 0;
    }
    return kOk;
}

int16_t trMove(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    if (!a->svon)
        return kSvOff;
    return queueMove(*a, static_cast<double>(c.in(3)), static_cast<double>(c.in(4)), static_cast<double>(c.in(5)),
                     c.f64(6), c.f64(7));
}

int16_t md1Move(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    double dist = static_cast<double>(c.in(3));
    if (c.in(9)) // absolute: distance from where the queued moves end
    {
        double end = a->moving ? a->target : a->cmd;
        for (const auto &q : a->queue)
            end += q[0];
        dist -= end;
    }
    return queueMove(*a, dist, static_cast<double>(c.in(4)), static_cast<double>(c.in(5)), c.f64(6), c.f64(7));
}

int16_t motionDone(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    int16_t state = kStopped;
    if (a->moving) {
        double v = std::fabs(a->vel);
        double left = std::fabs(a->target - a->cmd);
        double stop = a->dec > 0 ? (v * v - a->strVel * a->strVel) / (2 * a->dec) : 0;
        state = left <= stop ? kDec : v >= a->maxVel ? kMaxVel : kAcc;
    } else if (!a->queue.empty()) {
        state = kFifo;
    }
    c.out(3, state);
    return kOk;
}

int16_t motionStatus(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    int32_t bits = a->statusBits;
    if (a->moving || !a->queue.empty())
        bits |= 0x2; // moving
    if (a->svon)
        bits |= 0x4;
    c.out(3, bits);
    return kOk;
}

int16_t pelPolarity(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    a->pelPolarity = static_cast<int16_t>(c.in(3));
    a->statusBits &= ~0x4000; // the PEL bit
    return kOk;
}

int16_t melPolarity(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Axis *a = axisOf(b, c, st);
    if (!a)
        return st;
    a->melPolarity = static_cast<int16_t>(c.in(3));
    a->statusBits &= ~0x8000; // the MEL bit alone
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
        double dist = static_cast<double>(c.at(5, i));
        if (absolute) {
            double end = a.moving ? a.target : a.cmd;
            for (const auto &q : a.queue)
                end += q[0];
            dist -= end;
        }
        if (int16_t st =
                queueMove(a, dist, static_cast<double>(c.in(12)), static_cast<double>(c.in(13)), c.f64(15), c.f64(16)))
            return st;
    }
    return kOk;
}

} // namespace

void registerMotionRoutines()
{
    registerHandler("_RVK_01_ipo_set_svon", servoOn);
    registerHandler("_RVK_01_set_servo", servoOn);
    registerHandler("_RVK_01_start_tr_move", trMove);
    registerHandler("_RVK_01_nl_4px_md1_start_move", md1Move);
    registerHandler("_RVK_01_motion_done", motionDone);
    registerHandler("_RVK_01_motion_status", motionStatus);
    registerHandler("_RVK_01_nl_4px_set_PEL_polarity", pelPolarity);
    registerHandler("_RVK_01_nl_4px_set_MEL_polarity", melPolarity);
    registerHandler("_RVK_01_start_v3_msbrline_move", msbrLine);
}

} // namespace sim
