// What a panel reads of an axis (positions, speeds, torque, words, errors),
// the counters it sets, the monitor selection, drive parameters and the
// card's last object reply.
#include <cmath>
#include <utility>

#include "routines.h"

namespace sim {

namespace {

// Routines (card, node, slot, out value) reading one value of an axis.
struct AxisRead {
    const char *name;
    int64_t (*value)(Axis &);
};

int64_t rounded(double v)
{
    return std::llround(v);
}

const AxisRead kReads[] = {
    {"_RVK_01_get_position", [](Axis &a) { return rounded(a.feedback()); }},
    {"_RVK_01_get_command", [](Axis &a) { return rounded(a.cmd); }},
    {"_RVK_01_get_servo_command", [](Axis &a) { return rounded(a.servoCommand()); }},
    {"_RVK_01_get_current_speed", [](Axis &a) { return rounded(a.fbVel); }},
    {"_RVK_01_get_current_speed_rpm", [](Axis &a) { return rounded(a.rpm(a.fbVel)); }},
    {"_RVK_01_get_torque", [](Axis &a) { return rounded(a.torque); }},
    {"_RVK_01_get_target_pos", [](Axis &a) { return rounded(a.lastTarget); }},
    {"_RVK_01_get_buffer_length", [](Axis &a) { return static_cast<int64_t>(a.queue.size()); }},
    {"_RVK_01_get_motion_error_cnt", [](Axis &a) { return static_cast<int64_t>(a.motionErrorCount); }},
    {"_RVK_01_get_alm_code", [](Axis &a) { return static_cast<int64_t>(a.alarm); }},
    {"_RVK_01_get_ctrw", [](Axis &a) { return static_cast<int64_t>(a.controlWord()); }},
    {"_RVK_01_get_servo_DI", [](Axis &a) { return static_cast<int64_t>(a.diWord()); }},
    {"_RVK_01_get_servo_DO", [](Axis &a) { return static_cast<int64_t>(a.doWord()); }},
    {"_RVK_01_get_monitor", [](Axis &a) { return static_cast<int64_t>(a.monitor()); }},
    {"_RVK_01_nl_4px_get_PEL_polarity", [](Axis &a) { return static_cast<int64_t>(a.pelPolarity); }},
    {"_RVK_01_nl_4px_get_MEL_polarity", [](Axis &a) { return static_cast<int64_t>(a.melPolarity); }},
    // The last refused or aborted move's code; reading takes it (the count stays).
    {"_RVK_01_get_motion_error_code",
     [](Axis &a) { return static_cast<int64_t>(std::exchange(a.motionErrorCode, 0)); }},
};

template <size_t I> int16_t readValue(AxisRef &r, wire::Call &c)
{
    c.out(3, kReads[I].value(*r.axis));
    return kOk;
}

template <size_t... I> void registerReads(std::index_sequence<I...>)
{
    (registerHandler(kReads[I].name, onAxis<readValue<I>>), ...);
}

// The feedback counter: the drive's frame shifts, so its command reads shifted too.
int16_t setPosition(AxisRef &r, wire::Call &c)
{
    r.axis->offset = static_cast<double>(c.in(3)) - r.axis->x;
    return kOk;
}

// The card's command counter, while the card moves nothing.
int16_t setCommand(AxisRef &r, wire::Call &c)
{
    Axis &a = *r.axis;
    if ((a.active && !a.cur.onDrive) || !a.queue.empty())
        return a.refuse(kMotionBusy);
    a.cmd = static_cast<double>(c.in(3));
    a.lastTarget = a.cmd;
    return kOk;
}

int16_t softLimitStatus(AxisRef &r, wire::Call &c)
{
    c.out(3, r.axis->softPlusOn() ? 1 : 0);
    c.out(4, r.axis->softMinusOn() ? 1 : 0);
    return kOk;
}

int16_t gear(AxisRef &r, wire::Call &c)
{
    c.out(3, r.axis->gearNum);
    c.out(4, r.axis->gearDen);
    c.out(5, r.axis->gearOn);
    return kOk;
}

int16_t setMonitor(AxisRef &r, wire::Call &c)
{
    if (!Axis::monitorKnown(c.in(3)))
        return kApiInputError;
    r.axis->monitorCode = static_cast<int16_t>(c.in(3));
    return kOk;
}

// (card, node, slot, group, number, out value); a drive answers every
// parameter it has, 0 for those never set. Parameter (5, 0): firmware.
int16_t readParameter(AxisRef &r, wire::Call &c)
{
    int64_t group = c.in(3), number = c.in(4);
    if (group < 0 || group > 15 || number < 0 || number > 255)
        return kApiInputError;
    auto it = r.slave->params.find({static_cast<int>(group), static_cast<int>(number)});
    int32_t v = it == r.slave->params.end() ? 0 : it->second;
    c.out(5, v);
    recordReply(*r.card, r.node, 0x43, 0x3000 + static_cast<int>(group), static_cast<int>(number), v);
    return kOk;
}

// (card, out identifier, out reply[8]): the last object reply any slave of the card gave.
int16_t lastReply(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    c.out(1, m->sdoIdentifier);
    for (uint32_t i = 0; i < 8; ++i)
        c.set(2, i, m->sdoReply[i]);
    return kOk;
}

} // namespace

void registerAxisReadRoutines()
{
    registerReads(std::make_index_sequence<std::size(kReads)>());
    registerHandler("_RVK_01_set_position", onAxis<setPosition>);
    registerHandler("_RVK_01_set_command", onAxis<setCommand>);
    registerHandler("_RVK_01_get_soft_limit_status", onAxis<softLimitStatus>);
    registerHandler("_RVK_01_get_gear", onAxis<gear>);
    registerHandler("_RVK_01_set_monitor", onAxis<setMonitor>);
    registerHandler("_RVK_01_read_servo_parameter", onAxis<readParameter>);
    registerHandler("_RVK_01_get_canopen_ret", lastReply);
}

} // namespace sim
