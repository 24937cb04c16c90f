// What the status bar polls, the card's own digital I/O, the DDA stream and
// the card's mode switches.
#include "routines.h"

namespace sim {

namespace {

// The length of the card's DDA queue at which ddaData refuses: with 99 points queued one more is
// taken, with 100 the call returns kDdaBufferFull.
constexpr size_t kDdaCapacity = 100;
constexpr int16_t kDdaBufferFull = 331;

// Argument 0 holds the card number in all routines of this group. The result is null for a number
// the bench doesn't have, so callers test it before use and answer kCardNoError.
MotionCard *card(Bench &b, wire::Call &c)
{
    return b.card(static_cast<int>(c.in(0)));
}

// Adds up the queues of all axes on all slaves of the card: two axes holding 3 and 2 entries give
// 5, and a card without slaves gives 0.
int64_t fifoLength(const MotionCard &m)
{
    int64_t n = 0;
    for (const Slave &s : m.slaves)
        for (const Axis &a : s.axes)
            n += static_cast<int64_t>(a.queue.size());
    return n;
}

// Routines of the form (card, out value) reading one field of the card.
#define CARD_VALUE(fn, expr)                                                                                           \
    int16_t fn(Bench &b, wire::Call &c, const Caller &)                                                                \
    {                                                                                                                  \
        MotionCard *m = card(b, c);                                                                                    \
        if (!m)                                                                                                        \
            return kCardNoError;                                                                                       \
        c.out(1, (expr));                                                                                              \
        return kOk;                                                                                                    \
    }

// The second macro argument is pasted into the function body as text, so it can name m, which is
// known not to be null at that point. The connect status reads 0 until the ring is started,
// whatever the stored field holds.
CARD_VALUE(cycleTime, m->cycleTimeUs)
CARD_VALUE(connectStatus, m->ringStarted ? m->connectStatus : 0)
CARD_VALUE(alarmCode, m->alarmCode)
CARD_VALUE(sdoRetry, m->sdoRetry)
CARD_VALUE(mailboxError, m->mailboxErrors)
CARD_VALUE(dioOutput, m->dioOut)
CARD_VALUE(dioInput, m->dioIn)
CARD_VALUE(fifoLen, fifoLength(*m))
CARD_VALUE(ddaCount, static_cast<int64_t>(m->dda.size()))

// Routines of the form (card, in value) setting one field of the card.
#define CARD_SETTING(fn, field)                                                                                        \
    int16_t fn(Bench &b, wire::Call &c, const Caller &)                                                                \
    {                                                                                                                  \
        MotionCard *m = card(b, c);                                                                                    \
        if (!m)                                                                                                        \
            return kCardNoError;                                                                                       \
        m->field = static_cast<decltype(m->field)>(c.in(1));                                                           \
        return kOk;                                                                                                    \
    }

CARD_SETTING(setDioOutput, dioOut)
CARD_SETTING(enableDda, ddaEnable)
CARD_SETTING(functionTime, functionTime)
CARD_SETTING(axisMode, axisMode)
CARD_SETTING(fifoMode, fifoMode)
CARD_SETTING(switchBuffer, switchBuffer)
CARD_SETTING(sixAxis, sixAxis)

int16_t dspCounters(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = card(b, c);
    if (!m)
        return kCardNoError;
    // The four counters go to output arguments 1 to 4, since argument 0 is the card.
    for (int i = 0; i < 4; ++i)
        c.out(1 + i, m->dsp[static_cast<size_t>(i)]);
    return kOk;
}

int16_t ddaData(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = card(b, c);
    if (!m)
        return kCardNoError;
    // The test comes before the point is read and stored, so a refused call leaves the queue as it
    // was and the caller can send the same point again once there is room.
    if (m->dda.size() >= kDdaCapacity)
        return kDdaBufferFull;
    // One call carries one point of twelve values, read from the array in argument 1 and narrowed
    // to 32 bits each. The array is copied into the queue, and get_dda_cnt counts such points, not
    // single values.
    std::array<int32_t, 12> p{};
    for (uint32_t i = 0; i < 12; ++i)
        p[i] = static_cast<int32_t>(c.at(1, i));
    m->dda.push_back(p);
    return kOk;
}

int16_t resetAlarms(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = card(b, c);
    if (!m)
        return kCardNoError;
    // The card's own code and the axis alarms are separate state, so both are cleared here; the
    // call goes through every axis of every slave, whether or not it has an alarm.
    m->alarmCode = 0;
    for (Slave &s : m->slaves)
        for (Axis &a : s.axes) {
            a.clearAlarm();
        }
    return kOk;
}

} // namespace

// Binds the exported names to the handlers above. Setters and getters meet in the card's fields:
// the value set_dio_output_DW stores in dioOut is the one get_dio_output_DW returns.
void registerStatusRoutines()
{
    registerHandler("_RVK_01_get_cycle_time", cycleTime);
    registerHandler("_RVK_01_get_master_connect_status", connectStatus);
    registerHandler("_RVK_01_master_alm_code", alarmCode);
    registerHandler("_RVK_01_get_sdo_retry_history", sdoRetry);
    registerHandler("_RVK_01_get_mailbox_Error", mailboxError);
    registerHandler("_RVK_01_get_dio_output_DW", dioOutput);
    registerHandler("_RVK_01_get_dio_input_DW", dioInput);
    registerHandler("_RVK_01_set_dio_output_DW", setDioOutput);
    registerHandler("_RVK_01_get_cmd_fifo_length", fifoLen);
    registerHandler("_RVK_01_get_dsp_intext4cnt", dspCounters);
    registerHandler("_RVK_01_enable_dda_mode", enableDda);
    registerHandler("_RVK_01_get_dda_cnt", ddaCount);
    registerHandler("_RVK_01_set_dda_data", ddaData);
    registerHandler("_RVK_01_set_function_time", functionTime);
    registerHandler("_RVK_01_enable_axis_mode", axisMode);
    registerHandler("_RVK_01_set_mc_fifo_mode", fifoMode);
    registerHandler("_RVK_01_enable_switch_buffer", switchBuffer);
    registerHandler("_RVK_01_enable_6x_mode", sixAxis);
    registerHandler("_RVK_01_set_ralm_servo_all", resetAlarms);
}

} // namespace sim
