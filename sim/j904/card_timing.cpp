// What the card does as model time passes: PWM channels, counters and their
// pulse outputs, counter feeds and watchdogs. Every step counts the edges
// that fell within it, however many, so a slow or coarse clock loses none.
#include <algorithm>

#include "card_model.h"
#include "card_registers.h"

namespace sim::j904 {

using namespace regs;

namespace {

constexpr uint64_t kWrap = uint64_t(1) << 32;
constexpr uint32_t kMaxTimes = 255; // overflow and underflow times stop here

uint32_t addTimes(uint32_t control, unsigned shift, uint64_t n)
{
    uint64_t times = std::min<uint64_t>((control >> shift & 0xFF) + n, kMaxTimes);
    return (control & ~(0xFFu << shift)) | static_cast<uint32_t>(times) << shift;
}

// A PWM run is low for period - high ticks, then high: rising edges at
// k·period - high, falling edges at k·period (k >= 1).
uint64_t pwmRises(uint64_t ticks, uint32_t period, uint32_t high)
{
    return high == 0 || high >= period ? 0 : (ticks + high) / period;
}

uint64_t pwmFalls(uint64_t ticks, uint32_t period, uint32_t high)
{
    return high == 0 || high >= period ? 0 : ticks / period;
}

} // namespace

// Counts edges on a counter's input: up (mode 0) or down (mode 1), wrapping
// with overflow and underflow times; an enabled pulse output pulses on every
// count (output mode 0), on overflow (1), underflow (2) or both (3).
void CardModel::countEdges(int k, uint64_t edges, int64_t at, int depth)
{
    if (edges == 0 || depth > kCounters) // a loop of pulse wires ends here
        return;
    uint32_t &control = regs_[counterControl(k) / 4];
    uint32_t &value = regs_[counterValue(k) / 4];
    uint64_t over = 0, under = 0;
    if (!(control & kCountDown)) {
        uint64_t sum = uint64_t(value) + edges;
        over = sum / kWrap;
        value = static_cast<uint32_t>(sum);
    } else {
        if (edges > value)
            under = (edges - value - 1) / kWrap + 1;
        value = static_cast<uint32_t>(value - edges);
    }
    control = addTimes(addTimes(control, kOverflowShift, over), kUnderflowShift, under);
    if (!(control & kPulseEnable))
        return;
    unsigned mode = control >> kOutputModeShift & 3;
    uint64_t pulses = mode == 0 ? edges : mode == 1 ? over : mode == 2 ? under : over + under;
    if (pulses == 0)
        return;
    pulses_[k].given += pulses;
    pulses_[k].lastAt = at;
    for (int c = 0; c < kCounters; ++c)
        if (wiring_.counters[c] == Source{SourceKind::Pulse, k})
            countEdges(c, pulses, at, depth + 1);
    for (int ch = 0; ch < 4; ++ch)
        if (wiring_.inputs[ch] == Source{SourceKind::Pulse, k})
            trigger(ch, pulses, pulses);
}

// A new period, high time or enable starts the channel's run afresh.
void CardModel::pwmChanged(int ch)
{
    PwmRun next;
    next.on = (regs_[pwmPeriod(ch) / 4] & kPwmOn) != 0;
    next.period = regs_[pwmPeriod(ch) / 4] & kTicks;
    next.high = regs_[pwmDuty(ch) / 4] & kTicks;
    PwmRun &r = pwm_[ch];
    if (r.on == next.on && r.period == next.period && r.high == next.high)
        return;
    r = next;
    r.start = now_;
}

void CardModel::feedWatchdog(int ch)
{
    fed_[ch] = now_;
}

// When an enabled watchdog that has not expired yet expires: its time in
// milliseconds after it was last fed.
int64_t CardModel::watchdogExpiry(int ch) const
{
    uint32_t duty = regs_[pwmDuty(ch) / 4];
    if (!(duty & kWatchdogEnable) || (duty & kWatchdogStatus))
        return INT64_MAX;
    return fed_[ch] + int64_t(duty >> kWatchdogTimeShift & 0x3FF) * 1000;
}

// Sets the status, stops the channel's PWM and drops outputs 0..31 until the
// status is cleared.
void CardModel::expireWatchdog(int ch)
{
    regs_[pwmDuty(ch) / 4] |= kWatchdogStatus;
    unshown_[pwmDuty(ch) / 4] |= kWatchdogStatus;
    regs_[pwmPeriod(ch) / 4] &= ~kPwmEnableBits;
    pwmChanged(ch);
    writeOutputs(0, 0);
}

bool CardModel::expireWatchdogNow(int ch)
{
    if (watchdogExpiry(ch) == INT64_MAX)
        return false;
    expireWatchdog(ch);
    publish();
    return true;
}

void CardModel::feedCounter(int k, uint32_t hz, uint64_t limit)
{
    feeds_[k] = {hz, limit, now_, 0};
}

void CardModel::presetCounter(int k, uint32_t value)
{
    regs_[counterValue(k) / 4] = value;
    publish();
}

// The edges of every running source up to us, delivered to what they drive.
void CardModel::runTo(int64_t us)
{
    now_ = us;
    for (int j = 0; j < kPwmChannels; ++j) {
        PwmRun &r = pwm_[j];
        if (!r.on || r.period == 0)
            continue;
        uint64_t ticks = static_cast<uint64_t>(us - r.start) * kTicksPerUs;
        uint64_t rises = pwmRises(ticks, r.period, r.high), falls = pwmFalls(ticks, r.period, r.high);
        uint64_t newRises = rises - r.rises, newFalls = falls - r.falls;
        r.rises = rises;
        r.falls = falls;
        if (newRises == 0 && newFalls == 0)
            continue;
        int64_t lastRise = r.start + static_cast<int64_t>((rises * r.period - r.high) / kTicksPerUs);
        for (int k = 0; k < kCounters; ++k)
            if (wiring_.counters[k] == Source{SourceKind::Pwm, j})
                countEdges(k, newRises, lastRise, 0);
        for (int ch = 0; ch < 4; ++ch)
            if (wiring_.inputs[ch] == Source{SourceKind::Pwm, j})
                trigger(ch, newRises, newFalls);
    }
    for (int k = 0; k < kCounters; ++k) {
        Feed &f = feeds_[k];
        if (f.hz == 0)
            continue;
        auto due = static_cast<uint64_t>(static_cast<unsigned __int128>(us - f.start) * f.hz / 1000000);
        if (f.limit)
            due = std::min(due, f.limit);
        uint64_t edges = due - f.given;
        f.given = due;
        int64_t at = f.start + static_cast<int64_t>(static_cast<unsigned __int128>(due) * 1000000 / f.hz);
        countEdges(k, edges, at, 0);
        if (f.limit && f.given >= f.limit)
            f.hz = 0;
    }
    refreshInputs();
}

void CardModel::advanceTo(int64_t us)
{
    if (us <= now_)
        return;
    runUntil(us);
    publish();
}

void CardModel::step(int64_t us, int64_t realOrigin)
{
    drain(realOrigin, us);
    advanceTo(us);
}

// The card's own doings up to us, not shown in the window yet.
void CardModel::runUntil(int64_t us)
{
    if (us <= now_)
        return;
    // Watchdogs expire at their own time within the step, earliest first, so
    // that what they stop ran exactly until then.
    for (;;) {
        int first = -1;
        int64_t at = INT64_MAX;
        for (int ch = 0; ch < kPwmChannels; ++ch)
            if (int64_t e = watchdogExpiry(ch); e < at)
                at = e, first = ch;
        if (first < 0 || at > us)
            break;
        runTo(std::max(at, now_));
        expireWatchdog(first);
    }
    runTo(us);
}

} // namespace sim::j904
