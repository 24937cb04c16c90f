// The card's inputs: outputs and the control client drive them through the
// bench's wiring; the handwheel and its select inputs.
#include "card_model.h"
#include "card_registers.h"

namespace sim::j904 {

using namespace regs;

bool CardModel::outputsHeld() const
{
    for (int k = 0; k < kPwmChannels; ++k)
        if (regs_[pwmDuty(k) / 4] & kWatchdogStatus)
            return true;
    return false;
}

// Latches an output word; counters wired to an output count its rising
// edges, wired inputs follow. An expired watchdog holds outputs 0..31 off.
void CardModel::writeOutputs(int word, uint32_t value)
{
    if (word == 0 && outputsHeld())
        value = 0;
    uint32_t &out = regs_[kOutputLow / 4 + static_cast<uint32_t>(word)];
    uint32_t rose = value & ~out;
    out = value;
    for (int k = 0; k < kCounters; ++k) {
        const Source &s = wiring_.counters[k];
        if (s.kind == SourceKind::Output && s.index / 32 == word && (rose >> (s.index % 32) & 1))
            countEdges(k, 1, now_, 0);
    }
    refreshInputs();
}

bool CardModel::level(const Source &s) const
{
    switch (s.kind) {
    case SourceKind::Output:
        return regs_[kOutputLow / 4 + static_cast<uint32_t>(s.index / 32)] >> (s.index % 32) & 1;
    case SourceKind::Pwm: {
        const PwmRun &r = pwm_[s.index];
        if (!r.on || r.high == 0 || r.period == 0)
            return false;
        if (r.high >= r.period)
            return true;
        uint64_t ticks = static_cast<uint64_t>(now_ - r.start) * kTicksPerUs;
        return ticks % r.period >= r.period - r.high; // low first, high at the end of each period
    }
    case SourceKind::Pulse: {
        uint32_t control = regs_[counterControl(s.index) / 4];
        const PulseOutput &p = pulses_[s.index];
        bool active = p.given && now_ - p.lastAt < static_cast<int64_t>(control & kPulseWidth);
        return active != ((control & kPulseInverse) != 0);
    }
    case SourceKind::None:
        break;
    }
    return false;
}

// Inputs from the wiring where wired, else as the control client set them.
// Edges on inputs 0..3 trigger; PWM and pulse sources count theirs per step
// of model time instead (there can be many within one step).
void CardModel::refreshInputs()
{
    std::array<uint32_t, 2> in = manualInputs_;
    uint32_t perStep = 0;
    for (int i = 0; i < kPoints; ++i) {
        const Source &s = wiring_.inputs[i];
        if (s.kind == SourceKind::None)
            continue;
        uint32_t bit = 1u << (i % 32);
        in[i / 32] = level(s) ? in[i / 32] | bit : in[i / 32] & ~bit;
        if (i < 4 && s.kind != SourceKind::Output)
            perStep |= bit;
    }
    uint32_t before = regs_[kInputLow / 4];
    regs_[kInputLow / 4] = in[0];
    regs_[kInputHigh / 4] = in[1];
    inputsChanged(before & ~perStep, in[0] & ~perStep);
}

void CardModel::rewired()
{
    refreshInputs();
    publish();
}

void CardModel::turnHandwheel(int32_t pulses)
{
    uint32_t control = regs_[kMpgControl / 4];
    if ((control & kMpgEnable) && (control & kMpgRun))
        regs_[kMpgCounter / 4] += static_cast<uint32_t>(pulses);
    publish();
}

bool CardModel::setSelectInputs(Select field, uint32_t bits)
{
    unsigned top = field == Select::Axis ? 19 : field == Select::Jog ? 15 : 22;
    unsigned count = field == Select::Axis ? 4 : field == Select::Jog ? 6 : 3;
    if (bits >> count)
        return false;
    uint32_t &control = regs_[kMpgControl / 4];
    for (unsigned i = 0; i < count; ++i) {
        uint32_t bit = 1u << (top - i);
        control = (bits >> i & 1) ? control | bit : control & ~bit;
    }
    publish();
    return true;
}

} // namespace sim::j904
