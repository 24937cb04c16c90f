// The analog modules' routines: NL-4AI ranges, averaging, conversion rate,
// enables, readings and calibration (both libraries' forms), NL-4AO range,
// code, offset, gate, over-range, error handling and alarms, and the card's
// PID settings.
#include <cmath>

#include "analog_module.h"
#include "routines.h"

namespace sim {

namespace {

// A module routine's addressing: card, started ring, node on the ring, a
// module of the routine's kind there, and the channel (argument 3) when the
// routine has one.
struct AnalogRef {
    // Needed beside the slave because aiReading follows wires to other slaves of the card and
    // works out the node number from the slave's position in card.slaves.
    MotionCard *card = nullptr;
    Slave *slave = nullptr;
    // Read once per call, so that settling a calibration and computing a reading use the same
    // model time.
    int64_t now = 0;
    size_t ch = 0;
};

using AnalogHandler = int16_t (*)(AnalogRef &, wire::Call &);

// Checks run from the outside in: ring and node through axisOf, then the module kind, then the
// channel. The handler F therefore starts with a slave of its kind and a channel of 0..3, and
// needs to check only its own values.
template <uint32_t Kind, bool Channel, AnalogHandler F> int16_t onAnalog(Bench &b, wire::Call &c, const Caller &)
{
    AxisRef a;
    if (int16_t st = axisOf(b, c, a))
        return st;
    if (a.slave->deviceType != Kind)
        return kApiInputError;
    AnalogRef r{a.card, a.slave, b.nowUs(), 0};
    if (Channel) {
        // Checked while still signed: -1 cast to size_t first would become a huge index.
        const int64_t ch = c.in(3);
        if (ch < 0 || ch > 3)
            return kApiInputError;
        r.ch = static_cast<size_t>(ch);
    }
    return F(r, c);
}

template <AnalogHandler F> constexpr Handler aiModule = onAnalog<kAnalogInModule, false, F>;
template <AnalogHandler F> constexpr Handler aiChannel = onAnalog<kAnalogInModule, true, F>;
template <AnalogHandler F> constexpr Handler aoChannel = onAnalog<kAnalogOutModule, true, F>;

// A value argument (index k) within lo..hi.
bool valueIn(const wire::Call &c, int k, int64_t lo, int64_t hi, int16_t &v)
{
    // The comparison comes before the narrowing, since 65536 cast to int16_t would pass as 0. v is
    // written only on success, which lets callers pass a field of the model directly.
    const int64_t x = c.in(k);
    if (x < lo || x > hi)
        return false;
    v = static_cast<int16_t>(x);
    return true;
}

AiChannel &ai(AnalogRef &r)
{
    return r.slave->analog.in.ch[r.ch];
}

AoChannel &ao(AnalogRef &r)
{
    return r.slave->analog.out.ch[r.ch];
}

// --- NL-4AI -----------------------------------------------------------------

int16_t getConversionTime(AnalogRef &r, wire::Call &c)
{
    c.out(3, r.slave->analog.in.conversionTime);
    return kOk;
}

int16_t setConversionTime(AnalogRef &r, wire::Call &c)
{
    // The rate is shared by the module's four inputs. Nothing is restarted: the next aiReading
    // works out its whole averaging window at the new rate.
    return valueIn(c, 3, 0, 6, r.slave->analog.in.conversionTime) ? int16_t{kOk} : int16_t{kApiInputError};
}

template <int16_t AiChannel::*Field> int16_t getAiCode(AnalogRef &r, wire::Call &c)
{
    c.out(4, ai(r).*Field);
    return kOk;
}

template <int16_t AiChannel::*Field> int16_t setAiCode(AnalogRef &r, wire::Call &c)
{
    // One bound serves both fields used with it: range codes 0..5 and average codes 0..5, where
    // code 3 averages 2^3 = 8 samples.
    return valueIn(c, 4, 0, 5, ai(r).*Field) ? int16_t{kOk} : int16_t{kApiInputError};
}

int16_t setInputEnable(AnalogRef &r, wire::Call &c)
{
    int16_t on = 0;
    if (!valueIn(c, 4, 0, 1, on))
        return kApiInputError;
    // A disabled input reads as raw 0, whatever its range or signal.
    ai(r).enabled = on != 0;
    return kOk;
}

int16_t getData(AnalogRef &r, wire::Call &c)
{
    // aiReading settles only its own copy of the channel, so the finished step is stored here.
    aiSettle(ai(r), r.now);
    // The cast keeps the 16 bits but not the sign: 5 V on range 0 (-10 to 10) gives 15 / 20 *
    // 65535 = 49151, which goes out as -16385.
    c.out(4, static_cast<int16_t>(aiReading(*r.card, *r.slave, static_cast<int>(r.ch), r.now)));
    return kOk;
}

// Starting a step measures the channel for a few model milliseconds; a
// step started again restarts its time.
template <CalibrationStep AiChannel::*Step> int16_t startCalibration(AnalogRef &r, wire::Call &)
{
    AiChannel &ch = ai(r);
    // Settling comes first so that a step already past its time is marked applied before doneAt is
    // overwritten. Started at 1000, a step is busy through 5999 and done at 6000; started again at
    // 3000, it is done at 8000.
    aiSettle(ch, r.now);
    (ch.*Step).doneAt = r.now + kCalibrationBusyUs;
    return kOk;
}

template <CalibrationStep AiChannel::*Step> int16_t calibrationStatus(AnalogRef &r, wire::Call &c)
{
    AiChannel &ch = ai(r);
    aiSettle(ch, r.now);
    // 0 means no step is running, which is also the answer for a step that was not started. A
    // stuck step keeps giving 1.
    c.out(4, int16_t{(ch.*Step).busy(r.now) ? int16_t{1} : int16_t{0}});
    return kOk;
}

// The W01 cards' library calibrates at once and reports no status.
template <CalibrationStep AiChannel::*Step> int16_t calibrateNow(AnalogRef &r, wire::Call &)
{
    CalibrationStep &st = ai(r).*Step;
    // Cancels a step still running; a stuck one ends too, because busy() needs doneAt >= 0.
    st.doneAt = -1;
    st.applied = true;
    return kOk;
}

// --- NL-4AO -----------------------------------------------------------------

// After each change: the level the wire carries from now on, and any alarm
// whose cause the change brought.
int16_t changed(AnalogRef &r)
{
    // Without this entry a wired input would apply the new level to samples from before the change
    // as well. aoRecordLevel adds nothing when the level is unchanged.
    aoRecordLevel(*r.slave, static_cast<int>(r.ch), r.now);
    aoUpdateAlarm(*r.slave, ao(r));
    return kOk;
}

int16_t getReturnCode(AnalogRef &r, wire::Call &c)
{
    aoUpdateAlarm(*r.slave, ao(r));
    // Example: range 5 with error handling and alarm 1 gives 0x05 + 0x20 + 0x40 = 0x65.
    c.out(4, aoStatusWord(ao(r)));
    return kOk;
}

int16_t getOutputValue(AnalogRef &r, wire::Call &c)
{
    // What is read back includes the offset: code 65000 with offset 1000 is clamped to 65535 and
    // goes out as -1.
    c.out(4, static_cast<int16_t>(aoReadBack(ao(r))));
    return kOk;
}

int16_t setOutputValue(AnalogRef &r, wire::Call &c)
{
    // Every 16-bit pattern is a valid code, so there is no range check; an argument of -1 is
    // stored as 65535.
    ao(r).code = static_cast<uint16_t>(c.in(4));
    return changed(r);
}

int16_t getOffset(AnalogRef &r, wire::Call &c)
{
    c.out(4, ao(r).offset);
    return kOk;
}

int16_t setOffset(AnalogRef &r, wire::Call &c)
{
    // The offset is in code steps, not volts: on range 1 (0 to 10 V) an offset of 6553 adds about
    // 1 V.
    ao(r).offset = static_cast<int16_t>(c.in(4));
    return changed(r);
}

int16_t setOutputEnable(AnalogRef &r, wire::Call &c)
{
    int16_t on = 0;
    if (!valueIn(c, 4, 0, 1, on))
        return kApiInputError;
    // Disabled means a level of 0, not the range's minimum, so range 5 drops to 0 rather than 4.
    // An alarm already latched stays.
    ao(r).enabled = on != 0;
    return changed(r);
}

int16_t setRange(AnalogRef &r, wire::Call &c)
{
    AoChannel &ch = ao(r);
    // Code and offset are kept, so the level jumps with the range: code 65535 drives 10 on range 1
    // and 24 on range 7.
    if (!valueIn(c, 4, 0, 7, ch.range))
        return kApiInputError;
    // Over-range widens only the voltage ranges.
    if (ch.range > 3)
        ch.overRange = false;
    return changed(r);
}

int16_t getRange(AnalogRef &r, wire::Call &c)
{
    c.out(4, ao(r).range);
    return kOk;
}

int16_t setOverRange(AnalogRef &r, wire::Call &c)
{
    AoChannel &ch = ao(r);
    int16_t on = 0;
    // Turning over-range off is accepted on any range. When on, it scales minimum and span by 1.1,
    // so range 3 runs from -11 to 11.
    if (!valueIn(c, 4, 0, 1, on) || (on && ch.range > 3))
        return kApiInputError;
    ch.overRange = on != 0;
    return changed(r);
}

int16_t setErrorHandle(AnalogRef &r, wire::Call &c)
{
    int16_t on = 0;
    if (!valueIn(c, 4, 0, 1, on))
        return kApiInputError;
    ao(r).errorHandle = on != 0;
    return changed(r);
}

// A clear ends an alarm only once its cause is gone.
int16_t errorClear(AnalogRef &r, wire::Call &c)
{
    if (c.in(4) != 1)
        return kApiInputError;
    AoChannel &ch = ao(r);
    // The alarm is zeroed before aoUpdateAlarm, which latches it again if the cause remains. The
    // call returns kOk either way; getReturnCode shows the result.
    ch.alarm = 0;
    aoUpdateAlarm(*r.slave, ch);
    return kOk;
}

// _RVK_01_set_nl_output_active serves the digital modules too: an NL-4AO
// takes it here, every other slave goes on to the digital model.
Handler gDigitalActive = nullptr;

// Registered directly and not through onAnalog, which would refuse other kinds of slave instead of
// passing the call on with its caller.
int16_t setOutputActive(Bench &b, wire::Call &c, const Caller &who)
{
    AxisRef a;
    if (int16_t st = axisOf(b, c, a))
        return st;
    if (a.slave->deviceType != kAnalogOutModule)
        return gDigitalActive ? gDigitalActive(b, c, who) : int16_t{kApiInputError};
    a.slave->analog.out.active = c.in(3) != 0;
    // The gate acts on the four channels together, and each needs its own history entry and alarm
    // check.
    for (int k = 0; k < 4; ++k) {
        aoRecordLevel(*a.slave, k, b.nowUs());
        aoUpdateAlarm(*a.slave, a.slave->analog.out.ch[static_cast<size_t>(k)]);
    }
    return kOk;
}

// --- PID --------------------------------------------------------------------

// (card, PID number, ...): the settings of one of the card's PID functions.
PidSettings *pidOf(Bench &b, const wire::Call &c, int16_t &st)
{
    // st is set on each path, so callers can leave it uninitialised and return it when the result
    // is null.
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m) {
        st = kCardNoError;
        return nullptr;
    }
    const int64_t n = c.in(1);
    if (n < 0 || n > 7) {
        st = kApiInputError;
        return nullptr;
    }
    st = kOk;
    // operator[] creates the entry on first use, so the number has to be checked before this
    // point.
    return &m->pid[static_cast<int>(n)];
}

int16_t pidDaValue(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    PidSettings *p = pidOf(b, c, st);
    if (!p)
        return st;
    p->daSet = true;
    p->daValue = c.f64(2);
    return kOk;
}

int16_t pidParameters(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    PidSettings *p = pidOf(b, c, st);
    if (!p)
        return st;
    p->paramsSet = true;
    // Arguments 2 to 10 fill the nine parameters in array order, which leaves 11 for the cycle
    // time.
    for (size_t k = 0; k < p->params.size(); ++k)
        p->params[k] = c.f64(static_cast<int>(k) + 2);
    p->cycleTime = static_cast<int32_t>(c.in(11));
    return kOk;
}

int16_t pidSourceTarget(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    PidSettings *p = pidOf(b, c, st);
    if (!p)
        return st;
    p->sourceSet = true;
    // Arguments 2 to 8, in the order of the source array.
    for (size_t k = 0; k < p->source.size(); ++k)
        p->source[k] = static_cast<int16_t>(c.in(static_cast<int>(k) + 2));
    return kOk;
}

} // namespace

void registerAnalogModuleRoutines()
{
    registerHandler("_RVK_01_get_4ai_conversion_time", aiModule<getConversionTime>);
    registerHandler("_RVK_01_set_4ai_conversion_time", aiModule<setConversionTime>);
    registerHandler("_RVK_01_get_4ai_input_range", aiChannel<getAiCode<&AiChannel::range>>);
    registerHandler("_RVK_01_set_4ai_input_range", aiChannel<setAiCode<&AiChannel::range>>);
    registerHandler("_RVK_01_get_4ai_average_mode", aiChannel<getAiCode<&AiChannel::average>>);
    registerHandler("_RVK_01_set_4ai_average_mode", aiChannel<setAiCode<&AiChannel::average>>);
    registerHandler("_RVK_01_set_4ai_input_enable", aiChannel<setInputEnable>);
    registerHandler("_RVK_01_get_4ai_data", aiChannel<getData>);
    registerHandler("_RVK_01_set_4ai_zero_scale", aiChannel<startCalibration<&AiChannel::zero>>);
    registerHandler("_RVK_01_set_4ai_full_scale", aiChannel<startCalibration<&AiChannel::full>>);
    registerHandler("_RVK_01_get_4ai_zero_scale_status", aiChannel<calibrationStatus<&AiChannel::zero>>);
    registerHandler("_RVK_01_get_4ai_full_scale_status", aiChannel<calibrationStatus<&AiChannel::full>>);
    registerHandler("_RVK_W01_set_4ai_zero_scale", aiChannel<calibrateNow<&AiChannel::zero>>);
    registerHandler("_RVK_W01_set_4ai_full_scale", aiChannel<calibrateNow<&AiChannel::full>>);

    registerHandler("_RVK_01_nl_4ao_get_return_code", aoChannel<getReturnCode>);
    registerHandler("_RVK_01_nl_4ao_get_output_value", aoChannel<getOutputValue>);
    registerHandler("_RVK_01_nl_4ao_set_output_value", aoChannel<setOutputValue>);
    registerHandler("_RVK_01_nl_4ao_get_output_offset_value", aoChannel<getOffset>);
    registerHandler("_RVK_01_nl_4ao_set_output_offset_value", aoChannel<setOffset>);
    registerHandler("_RVK_01_nl_4ao_set_output_enable", aoChannel<setOutputEnable>);
    registerHandler("_RVK_01_nl_4ao_set_output_range", aoChannel<setRange>);
    registerHandler("_RVK_01_get_4ao_Output_range", aoChannel<getRange>);
    registerHandler("_RVK_01_nl_4ao_set_output_overrange", aoChannel<setOverRange>);
    registerHandler("_RVK_01_nl_4ao_set_output_error_handle", aoChannel<setErrorHandle>);
    registerHandler("_RVK_01_nl_4ao_set_output_error_clear", aoChannel<errorClear>);
    // Fetched before the name is registered again, as a later lookup would find setOutputActive
    // itself and it would call itself without end. The digital handler therefore has to be
    // registered before this function runs.
    gDigitalActive = registeredHandler("_RVK_01_set_nl_output_active");
    registerHandler("_RVK_01_set_nl_output_active", setOutputActive);

    registerHandler("_RVK_01_PID_Set_DA_Vaule", pidDaValue);
    registerHandler("_RVK_01_Set_PID_Parameters", pidParameters);
    registerHandler("_RVK_01_PID_Set_Source_Target_Info", pidSourceTarget);
}

} // namespace sim
