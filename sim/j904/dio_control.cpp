// The control client's "dio" commands: look at and drive the J904 cards.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "card_registers.h"
#include "host_impl.h"

namespace sim::j904 {

namespace {

// Returned verbatim for "dio help" and for a bare "dio". The ranges typed out here appear again in
// the checks and messages of handwheel() and control(), so a changed limit has to be changed in
// both places.
const char *kHelp = R"(dio commands (INSTANCE is the driver instance number of the card):
  dio show                             every card: instance, card number, open, outputs 0..31, outputs 32..63
                                       (outputs_high), inputs 0..31, inputs 32..63 (inputs_high), interrupts,
                                       model time, writes taken in; then per card its counters (value, overflow
                                       and underflow times, pulses given by the pulse output), handwheel count
                                       and control, PWM channels (period, high time, on) and watchdogs
                                       (enabled, time in ms, expired)
  dio irq INSTANCE [CHANNEL]           the card interrupts on trigger channel CHANNEL (0..3, default 0)
  dio in INSTANCE LOW [HIGH]           set inputs 0..31 (and 32..63) that no wire drives; enabled edges on
                                       0..3 interrupt
  dio wire INSTANCE FROM TO            wire a source (out0..63, pwm0..3, pulse0..7) to an input (in0..63) or a
                                       counter's input (counter0..7); a wired input follows its source
  dio unwire INSTANCE TO               take the wire off an input or counter
  dio mpg INSTANCE turn N              turn the handwheel N pulses (negative: backwards); counted while the
                                       handwheel is enabled and its counter runs (control bits 27 and 31)
  dio mpg INSTANCE axis|jog|ratio BITS the axis-select (4), jog (6) or ratio (3) inputs, bit i = input i
                                       (register bit field top - i; in soft mode axis inputs 4..9 are the jog inputs)
  dio feed INSTANCE COUNTER HZ [N]     HZ rising edges per second of model time on the counter's input (up to
                                       10000000), N of them at most; HZ 0 stops
  dio counter INSTANCE COUNTER VALUE   preset a counter's value (to reach a wrap)
  dio reg INSTANCE OFFSET              a register as the card holds it
  dio writes INSTANCE [N]              the last N register writes the card saw, in order: offset width value
  dio requests INSTANCE                the I/O-control codes the driver received, in order
  dio fault INSTANCE NAME VALUE        empty-window on|off, list-count N|off, pcr-refuse on|off, no-irq on|off
                                       (the next open of the card sees them)
  dio fault INSTANCE expire CHANNEL    expire watchdog CHANNEL (0..3, enabled) now, as if its time had run out
The card: counter mode 0 counts up, 1 down, wrapping at 32 bits; overflow and underflow times stop at 255.
A pulse output (enabled) pulses on every count (output mode 0), on overflow (1), underflow (2) or both (3);
its width is in microseconds, inverse makes it a low pulse. A watchdog's time is in milliseconds and any
write to its register feeds it; when it expires its status bit (20) is set, its PWM channel stops and
outputs 0..31 stay off until the status is cleared. PWM channels run on a 50 MHz clock.
)";

// Base 0 lets strtoull pick the notation from the prefix: "16", "0x10" and "020" all give 16. v is
// written only on success, so a caller's default survives a refused string.
bool toU32(const std::string &s, uint32_t &v)
{
    // strtoull reads an empty string as 0 with end on the terminator, which would pass the checks
    // below as a valid zero.
    if (s.empty())
        return false;
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would refuse a good number.
    errno = 0;
    unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    // *end catches trailing characters such as "12x". strtoull also accepts a minus sign and
    // negates in unsigned arithmetic, so "-18446744073709551615" would come back as 1 without the
    // test of the first character.
    if (errno || *end || x > 0xFFFFFFFFull || s[0] == '-')
        return false;
    v = static_cast<uint32_t>(x);
    return true;
}

std::string hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// Any other word leaves v untouched, so a mistyped value does not change the switch passed in.
bool onOff(const std::string &s, bool &v)
{
    if (s != "on" && s != "off")
        return false;
    v = s == "on";
    return true;
}

// The card's counters, handwheel, PWM channels and watchdogs, one line each.
std::string describe(const CardModel &card)
{
    using namespace regs;
    std::string out;
    // The longest line, a counter with every number at its widest, takes about 105 characters;
    // snprintf would cut a longer one off, newline included.
    char line[160];
    for (int k = 0; k < kCounters; ++k) {
        // The control word carries the times beside the mode bits: 0x10020300 prints overflows 2
        // (bits 16..23) and underflows 3 (bits 8..15), with the pulse output enabled by bit 28.
        uint32_t control = card.reg(counterControl(k));
        std::snprintf(line, sizeof line,
                      "  counter %d value %u overflows %u underflows %u control 0x%08X pulses %llu\n", k,
                      card.reg(counterValue(k)), control >> kOverflowShift & 0xFF, control >> kUnderflowShift & 0xFF,
                      control, static_cast<unsigned long long>(card.pulsesGiven(k)));
        out += line;
    }
    // The count is printed as signed, so a register of 0xFFFFFFFF shows as -1.
    std::snprintf(line, sizeof line, "  handwheel count %d control 0x%08X\n",
                  static_cast<int32_t>(card.reg(kMpgCounter)), card.reg(kMpgControl));
    out += line;
    for (int k = 0; k < kPwmChannels; ++k) {
        // The duty word holds both the high time and the watchdog: 0x80C00000 is high time 0,
        // enabled (bit 31), 6 ms (bits 21..30) and not expired (bit 20 clear). Period and high
        // time are printed in 50 MHz ticks, 50 to the microsecond.
        uint32_t period = card.reg(pwmPeriod(k)), duty = card.reg(pwmDuty(k));
        std::snprintf(line, sizeof line, "  pwm %d period %u high %u on %s watchdog %s time_ms %u expired %s\n", k,
                      period & kTicks, duty & kTicks, period & kPwmOn ? "yes" : "no",
                      duty & kWatchdogEnable ? "on" : "off", duty >> kWatchdogTimeShift & 0x3FF,
                      duty & kWatchdogStatus ? "yes" : "no");
        out += line;
    }
    return out;
}

// Takes the whole command, with the action in a[3] and its value in a[4]; control() has already
// resolved a[2] to the card and holds the lock. Returns 0, or 1 with the reason in out.
int handwheel(CardModel &card, const std::vector<std::string> &a, std::string &out)
{
    auto fail = [&](const std::string &m) {
        out = m + "\n";
        return 1;
    };
    if (a.size() != 5)
        return fail("dio mpg: INSTANCE turn N, or INSTANCE axis|jog|ratio BITS expected");
    if (a[3] == "turn") {
        char *end = nullptr;
        errno = 0;
        // Parsed wider than the 32 bits turnHandwheel takes, so that a number out of range is
        // refused rather than cut down by the cast.
        long long n = std::strtoll(a[4].c_str(), &end, 0);
        if (a[4].empty() || errno || *end || n < INT32_MIN || n > INT32_MAX)
            return fail("dio mpg turn: N must be a whole number of pulses");
        card.turnHandwheel(static_cast<int32_t>(n));
        return 0;
    }
    using Select = CardModel::Select;
    // An unknown word falls through to Ratio here, but the check below tests the word first and
    // stops before setSelectInputs is called with it.
    Select field = a[3] == "axis" ? Select::Axis : a[3] == "jog" ? Select::Jog : Select::Ratio;
    uint32_t bits = 0;
    // toU32 only limits BITS to 32 bits; the width of the field is checked by setSelectInputs,
    // which refuses for example 8 for the three ratio inputs.
    if ((a[3] != "axis" && a[3] != "jog" && a[3] != "ratio") || !toU32(a[4], bits) ||
        !card.setSelectInputs(field, bits))
        return fail("dio mpg: axis BITS (0..15), jog BITS (0..63) or ratio BITS (0..7) expected");
    return 0;
}

} // namespace

// Runs one command: a[1] is its name, a[2] the instance and the rest its arguments. Returns 0 with
// any answer in out, or 1 with a one-line message that replaces whatever out held.
int Host::Impl::control(const std::vector<std::string> &a, std::string &out)
{
    auto fail = [&](const std::string &m) {
        out = m + "\n";
        return 1;
    };
    if (a.size() < 2 || a[1] == "help")
        return out = kHelp, 0;
    // CardModel does no locking of its own, so the lock is held until return: catching up,
    // checking and acting on the card then happen as one step for other users of this lock.
    std::lock_guard<std::mutex> g(mu);
    for (auto &[instance, card] : cards)
        catchUp(*card); // every answer includes the writes made so far
    const std::string &cmd = a[1];
    // Handled before INSTANCE is parsed because it covers all cards and takes no argument.
    if (cmd == "show") {
        for (auto &[instance, card] : cards)
            out += "instance " + std::to_string(instance) + " card " + std::to_string(card->cardNo()) + " open " +
                   (owners.count(instance) ? "yes" : "no") + " outputs " + hex(card->reg(0x18)) + " outputs_high " +
                   hex(card->reg(0x1C)) + " inputs " + hex(card->reg(0x10)) + " inputs_high " + hex(card->reg(0x14)) +
                   " interrupts " + std::to_string(card->interrupts()) + " time_us " + std::to_string(card->now()) +
                   " writes " + std::to_string(card->writesTaken()) + "\n" + describe(*card);
        return 0;
    }
    // The commands from here on work on one card, so the instance is settled once for all of them.
    uint32_t inst = 0;
    if (a.size() < 3 || !toU32(a[2], inst))
        return fail("dio " + cmd + ": INSTANCE expected (see 'cardsim dio help')");
    auto it = cards.find(static_cast<int>(inst));
    if (it == cards.end())
        return fail("dio: no card with instance " + a[2]);
    CardModel &card = *it->second;
    // The zeros serve as defaults for arguments left out: channel 0 for irq, and the whole log for
    // writes.
    uint32_t x = 0, y = 0;
    if (cmd == "irq") {
        if (a.size() > 3 && (!toU32(a[3], x) || x > 3))
            return fail("dio irq: CHANNEL must be 0..3");
        card.raiseInterrupt(static_cast<int>(x));
        return 0;
    }
    if (cmd == "in") {
        if (a.size() < 4 || !toU32(a[3], x) || (a.size() > 4 && !toU32(a[4], y)))
            return fail("dio in: LOW [HIGH] expected");
        // Without HIGH the present level of inputs 32..63 is passed back in; a plain 0 would ask
        // for them all to go low.
        card.setInputs(x, a.size() > 4 ? y : card.reg(0x14));
        return 0;
    }
    if (cmd == "wire" || cmd == "unwire") {
        std::string why;
        // The argument count is tested first, so a[4] is read only when it exists. A wrong count
        // leaves why empty, which the message below turns into the expected form.
        bool ok = cmd == "wire" ? a.size() == 5 && card.wiring().connect(a[3], a[4], why)
                                : a.size() == 4 && card.wiring().disconnect(a[3], why);
        if (!ok)
            return fail("dio " + cmd + ": " +
                        (why.empty() ? (cmd == "wire" ? "FROM TO expected" : "TO expected") : why));
        // Done only after a successful change, so that a newly wired input takes its source's
        // level.
        card.rewired();
        return 0;
    }
    if (cmd == "mpg")
        return handwheel(card, a, out);
    if (cmd == "feed") {
        uint32_t k = 0, hz = 0, n = 0;
        // feedCounter indexes its array with k unchecked, so the range has to be enforced here. N
        // left out stays 0, which means no limit, as does an explicit 0. With HZ 1000 and N 5,
        // three edges are due after 3 ms and the feed stops itself at 5 ms.
        if (a.size() < 5 || a.size() > 6 || !toU32(a[3], k) || k > 7 || !toU32(a[4], hz) || hz > 10000000 ||
            (a.size() == 6 && !toU32(a[5], n)))
            return fail("dio feed: COUNTER (0..7) HZ (0..10000000) [N] expected");
        card.feedCounter(static_cast<int>(k), hz, n);
        return 0;
    }
    if (cmd == "counter") {
        if (a.size() != 5 || !toU32(a[3], x) || x > 7 || !toU32(a[4], y))
            return fail("dio counter: COUNTER (0..7) VALUE expected");
        // Only the value changes, not the overflow and underflow times. Preset to 0xFFFFFFFF, a
        // counter counting up goes to 0 on its next edge and adds one overflow.
        card.presetCounter(static_cast<int>(x), y);
        return 0;
    }
    if (cmd == "reg") {
        // reg() divides the offset by 4 and indexes without a check; these limits keep it within
        // the 64 words, the last being 0xFC.
        if (a.size() < 4 || !toU32(a[3], x) || x % 4 || x >= CardModel::kWindowLength)
            return fail("dio reg: OFFSET must be a multiple of 4 below 0x100");
        return out = hex(card.reg(x)) + "\n", 0;
    }
    if (cmd == "writes") {
        if (a.size() > 3 && !toU32(a[3], x))
            return fail("dio writes: N must be a number");
        const auto &w = card.writes();
        // With 10 writes logged and N 3, printing starts at index 7. N 0 or N no smaller than the
        // log prints everything; the comparison also keeps the unsigned subtraction from wrapping.
        size_t from = x && x < w.size() ? w.size() - x : 0;
        char line[64];
        for (size_t i = from; i < w.size(); ++i) {
            std::snprintf(line, sizeof line, "0x%02X %u 0x%08X\n", w[i].offset, w[i].width, w[i].value);
            out += line;
        }
        return 0;
    }
    if (cmd == "requests") {
        for (uint32_t code : card.requests())
            out += hex(code) + "\n";
        return 0;
    }
    if (cmd == "fault") {
        if (a.size() < 5)
            return fail("dio fault: INSTANCE NAME VALUE expected");
        // A reference to the card's own switches, so onOff and the list-count branch change them
        // in place.
        Faults &f = card.faults();
        const std::string &name = a[3], &v = a[4];
        // An action rather than a switch, so it returns before the switch names are tried.
        // expireWatchdogNow gives false both for a disabled and for an already expired watchdog,
        // hence the one message for both.
        if (name == "expire") {
            if (!toU32(v, x) || x > 3)
                return fail("dio fault expire: CHANNEL must be 0..3");
            return card.expireWatchdogNow(static_cast<int>(x))
                       ? 0
                       : fail("dio fault expire: watchdog " + v + " is not enabled or has expired already");
        }
        bool ok = name == "empty-window" ? onOff(v, f.emptyWindow)
                  : name == "pcr-refuse" ? onOff(v, f.pcrRefuse)
                  : name == "no-irq"     ? onOff(v, f.noIrq)
                                         : false;
        // Takes a number, so it is tried apart from the on/off switches, which have left ok false
        // for this name. -1 turns the override off, while 0 is a real count to report; 255 is the
        // most a count byte can hold.
        if (name == "list-count") {
            if (v == "off")
                f.listCount = -1, ok = true;
            else if ((ok = toU32(v, x) && x <= 255))
                f.listCount = static_cast<int>(x);
        }
        return ok ? 0 : fail("dio fault: unknown fault or value (see 'cardsim dio help')");
    }
    return fail("dio: unknown command '" + cmd + "' (see 'cardsim dio help')");
}

} // namespace sim::j904
