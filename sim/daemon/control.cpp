// The control commands of the daemon (what `cardsim` sends on the control
// socket): load benches, drive the clock, set values, inject faults, read
// the call log.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "axis_settings.h"
#include "io_model.h"
#include "server.h"

namespace sim {

namespace {

// Base 0 lets strtoll take decimal, 0x hex and, after a leading 0, octal: "0x10" is 16 and "010"
// is 8. Empty text, trailing characters and overflow are refused, and v is then left as it was.
bool toInt(const std::string &s, int64_t &v)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    long long x = std::strtoll(s.c_str(), &end, 0);
    if (errno || *end)
        return false;
    v = x;
    return true;
}

// The longest step of the clock one command may ask for: the model runs every
// bus cycle in between under the bench lock.
constexpr double kMaxDurationUs = 3600e6;

// Parses "10", "10ms", "2.5ms", "500us", "1s" into microseconds.
bool toDuration(const std::string &s, int64_t &us)
{
    char *end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also accepts "inf" and "nan", hence the finite test; end still at the start means no
    // number was found.
    if (end == s.c_str() || !std::isfinite(v) || v < 0)
        return false;
    // Whatever follows the number is the unit, and a bare number counts as milliseconds: "10"
    // gives 10000 us. The factor -1 marks an unknown unit, which the next test refuses.
    std::string unit(end);
    double f = unit.empty() || unit == "ms" ? 1000 : unit == "us" ? 1 : unit == "s" ? 1e6 : -1;
    if (f < 0 || v * f > kMaxDurationUs)
        return false;
    // Adding a half rounds to the nearest microsecond, since the cast cuts the fraction off:
    // "2.6us" becomes 3.1 and then 3.
    us = static_cast<int64_t>(v * f + 0.5);
    return true;
}

// Shared by controlHelp() and the help command. The text ends without a newline, so whoever prints
// it adds one.
const char *kHelp = R"(commands:
  show                                 the bench as JSON (cards, slaves, time; each axis with positions, speed,
                                       state, servo, alarm, words, limits and pulse-axis settings)
  load-json TEXT                       replace the bench
  default                              load the built-in default bench
  clock real|manual|stepped [QUANTUM]  clock mode; QUANTUM per call in stepped mode (default 1ms)
  advance DURATION                     run the model (manual or stepped clock), e.g. 10, 10ms, 500us, 1s
  time                                 model time in microseconds
  set card CARD FIELD VALUE            version, card_no, dio_in, dio_out, alarm, connect, sdo_retry, mailbox, task_time_us,
                                       cycle_irq_nodes (mask of nodes interrupting every bus cycle)
  set slave CARD NODE FIELD VALUE      device_type, identity, version, present, socket (not HX1SR), module_fault, status (axis 0 bits),
                                       firmware (drive parameter 5,0); on every axis: home POS, pel|mel POS|none,
                                       soft_plus|soft_minus POS|none, pulses_per_rev, following_limit, di (bits 3 up)
  set slave CARD NODE input PORT WORD  input points of a digital module's port (or-ed with wired outputs)
  set ai-signal CARD NODE CHANNEL constant|sine|ramp|square [level V] [amplitude V] [frequency HZ] [noise SIGMA]
                                       an NL-4AI channel's input (unnamed settings 0, frequency 1 Hz; noise is the
                                       standard deviation of seeded noise on each sample)
  set ai-signal CARD NODE CHANNEL wire AO_NODE AO_CHANNEL [noise SIGMA]
                                       the channel reads what an NL-4AO channel of the card drives
  set ai-error CARD NODE CHANNEL OFFSET GAIN  an NL-4AI channel's offset (V or mA) and gain error (fraction),
                                       removed by its zero and full-scale calibration
  set n750 CARD FIELD VALUE            version, card_no, initial_status
  set n750-axis CARD AXIS SIGNAL on|off  a second-card axis input asserted or not: el+, el-, org, ez, alm, emg, sd,
                                       inp, di, ltc ("on" under the default logic); or a bench field:
                                       pel|mel|org POS (where the switch is), pulses_per_turn N
  fault boot CARD on|off               the card fails to boot
  fault bus-init CARD CODE             per-card code of the bus initialisation (0 clears)
  fault ring CARD CODE                 start_ring answers CODE (0 clears)
  fault version CARD CODE              get_card_version answers CODE (0 clears)
  fault device-table CARD CODE         get_device_table answers CODE (0 clears)
  fault drop CARD NODE                 the slave leaves the ring (set slave ... present 1 brings it back)
  fault coupler CARD NODE CODE         the coupler reports module fault CODE (0 clears)
  fault hx-module CARD NODE SOCKET on|off  the HX1SR extension module in SOCKET stops answering
  fault stall CARD NODE on|off [SLOT]  the axis's feedback holds still (its following error grows)
  fault alarm CARD NODE CODE [SLOT]    the drive alarms: the axis stops, servo off, status bit 9 (0 clears)
  fault duplicate CARD OTHER           card CARD takes the number of card OTHER
  fault noise CARD NODE on|off         the node's error counters (and the card's Tx pair) rise every bus cycle
  fault move CARD NODE CODE            start_tr_move and nl_4px_md1_start_move of the node answer CODE (0 clears)
  fault ao-alarm CARD NODE CHANNEL CODE  an NL-4AO channel alarms with CODE (1..1023); 0 removes the cause, the
                                       alarm then stays until the channel's error clear
  fault ao-open-loop CARD NODE CHANNEL on|off  nothing on an NL-4AO channel: on a mA range it alarms (code 1)
  fault ai-cal CARD NODE CHANNEL stuck|ok  an NL-4AI channel's calibration stays busy (ok lets it finish)
  mpg CARD NODE PULSES                 turn a digital module's handwheel: its enabled axes move by
                                       PULSES x pulser mode x ratio
  irq CARD NODE [STATUS]               a slave interrupt
  irq-axis CARD AXIS [STATUS]          a second-card axis interrupt
  dio ...                              the digital-I/O cards (see 'cardsim dio help')
  log [N]                              the last N calls (all when N is 0 or absent)
  log-clear                            forget the call log
  stop                                 stop the daemon)";

} // namespace

// The pointer is to static text that stays valid for the whole run; the caller must not free it.
const char *controlHelp()
{
    return kHelp;
}

// Runs one command given as its words and returns 0 on success or 1 on failure, with the answer or
// the reason in out. Commands are tried from top to bottom, and one with too few words for its
// branch falls through to the message at the end. The log command appends to out, so the caller
// should pass it empty.
int Server::control(const std::vector<std::string> &a, std::string &out)
{
    // Replaces whatever out held with the reason and yields the failure code, so a branch can
    // report and leave in one statement.
    auto fail = [&](const std::string &m) {
        out = m + "\n";
        return 1;
    };
    // Answered before the lock is taken, so help does not wait for a running command. The comma
    // form used here and below fills out first and then returns 0.
    if (a.empty() || a[0] == "help")
        return out = std::string(kHelp) + "\n", 0;
    const std::string &cmd = a[0];
    // Held until the command is done, so the bench, the log and the clock origin cannot change
    // between a check and the write that relies on it.
    std::lock_guard<std::mutex> g(mu_);
    // Scratch numbers shared by the branches. The zeros matter: an omitted N of log or STATUS of
    // irq keeps the 0 set here.
    int64_t x = 0, y = 0, z = 0;

    // Changes no state here; the command just produces its reply.
    if (cmd == "stop")
        return out = "stopping\n", 0;
    // The digital-I/O cards get the complete word list, including the leading "dio", and supply
    // both the answer and the return code.
    if (cmd == "dio")
        return dio_.control(a, out);
    if (cmd == "show")
        return out = bench_.describe().dump(2) + "\n", 0;
    if (cmd == "time")
        return out = std::to_string(bench_.nowUs()) + "\n", 0;
    if (cmd == "log") {
        if (a.size() > 1 && !toInt(a[1], x))
            return fail("log: N must be a number");
        // x is still 0 without an argument, which tail() reads as all entries. A negative N turns
        // into a huge size_t and so also gives all of them.
        for (const std::string &l : log_.tail(static_cast<size_t>(x)))
            out += l + "\n";
        return 0;
    }
    if (cmd == "log-clear") {
        log_.clear();
        return 0;
    }
    if (cmd == "default" || cmd == "load-json") {
        // Parsing and loading report bad input by throwing; the handler turns that into a normal
        // failure answer and leaves before the clock origin and the digital-I/O cards are touched.
        try {
            if (cmd == "default")
                bench_.loadDefault();
            else if (a.size() != 2)
                return fail("load-json: one JSON text expected");
            else
                bench_.load(nlohmann::json::parse(a[1]));
        } catch (const std::exception &e) {
            return fail(std::string("bench not loaded: ") + e.what());
        }
        // The origin is the steady-clock instant at which model time would have been 0. With the
        // steady clock at 9000000 us and the model at 2000000 us it is 7000000, and a second later
        // the difference reads 3000000. It must follow the load, because it uses the new bench's
        // time.
        realOrigin_ =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count() -
            bench_.nowUs();
        syncDioClock();
        dio_.reload(bench_.dioCards);
        return out = "bench loaded\n", 0;
    }
    if (cmd == "clock") {
        if (a.size() < 2)
            return fail("clock: real, manual or stepped");
        // The quantum is checked before the mode is looked at, so a bad one fails in all three
        // modes and leaves the clock unchanged, although just stepped mode uses it.
        if (a.size() > 2 && !toDuration(a[2], x))
            return fail("clock: bad quantum '" + a[2] + "'");
        if (a[1] == "real") {
            bench_.clockMode = ClockMode::Real;
            // Moves the origin so that real time goes on from the present model time. With the old
            // origin the model would jump by the time spent in manual or stepped mode.
            realOrigin_ = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count() -
                          bench_.nowUs();
        } else if (a[1] == "manual") {
            bench_.clockMode = ClockMode::Manual;
        } else if (a[1] == "stepped") {
            bench_.clockMode = ClockMode::Stepped;
            // Leaving out the quantum sets it back to 1000 us rather than keeping the one from an
            // earlier command.
            bench_.quantumUs = a.size() > 2 ? x : 1000;
        } else {
            return fail("clock: real, manual or stepped");
        }
        syncDioClock();
        return 0;
    }
    if (cmd == "advance") {
        if (a.size() != 2 || !toDuration(a[1], x))
            return fail("advance: a duration up to 1 hour such as 10, 10ms, 500us or 1s");
        // In real mode the steady clock sets the model time, so a step by hand is refused.
        if (bench_.clockMode == ClockMode::Real)
            return fail("advance: the clock runs in real time; use 'clock manual' first");
        // Remembered so that the waiters on eventsCv_ are woken just when the step has raised
        // events; a quiet step leaves them asleep.
        uint64_t serial = bench_.eventSerial;
        bench_.advanceBy(x);
        advanced();
        if (serial != bench_.eventSerial)
            eventsCv_.notify_all();
        return out = std::to_string(bench_.nowUs()) + "\n", 0;
    }

    // The rest address a motion card by its number (the first one that has it).
    auto motion = [&](const std::string &s) -> MotionCard * {
        // Overwrites the shared x with the card number, so a caller must not keep another value
        // there across the call. After 'fault duplicate' two cards have the same number, and the
        // later one in bench_.cards can no longer be reached.
        if (!toInt(s, x))
            return nullptr;
        for (MotionCard &c : bench_.cards)
            if (c.cardNo == x)
                return &c;
        return nullptr;
    };
    // Has to come before the set and fault branches: the analog commands begin with the same
    // words, and the general fault branch takes any fault of four or more words. Reading a[1]
    // below relies on isAnalogCommand() having accepted the list.
    if (isAnalogCommand(a)) {
        MotionCard *c = a.size() > 2 ? motion(a[2]) : nullptr;
        const std::string what = a[0] + " " + a[1];
        if (!c)
            return fail(what + ": no motion card " + (a.size() > 2 ? a[2] : std::string("given")));
        // The helpers called from here on return a reason as text, and an empty string means
        // success.
        if (std::string why = analogControl(*c, a, bench_.nowUs()); !why.empty())
            return fail(what + ": " + why);
        return 0;
    }
    if (cmd == "set" && a.size() >= 5 && a[1] == "card") {
        MotionCard *c = motion(a[2]);
        if (!c)
            return fail("set card: no motion card " + a[2]);
        if (!toInt(a[4], y))
            return fail("set card: VALUE must be a number");
        const std::string &f = a[3];
        // Values are cut to the width of their field, so 0xFFFF as version is stored as -1. A
        // task_time_us outside 100..100000 ends in the last branch, with the same message as an
        // unknown field. After card_no changes, later commands must use the new number.
        if (f == "version")
            c->version = static_cast<int16_t>(y);
        else if (f == "card_no")
            c->cardNo = static_cast<int16_t>(y);
        else if (f == "dio_in")
            c->dioIn = static_cast<int32_t>(y);
        else if (f == "cycle_irq_nodes")
            c->cycleIrqNodes = static_cast<uint32_t>(y);
        else if (f == "dio_out")
            c->dioOut = static_cast<int32_t>(y);
        else if (f == "alarm")
            c->alarmCode = static_cast<int16_t>(y);
        else if (f == "connect")
            c->connectStatus = static_cast<int16_t>(y);
        else if (f == "sdo_retry")
            c->sdoRetry = static_cast<int32_t>(y);
        else if (f == "mailbox")
            c->mailboxErrors = static_cast<int32_t>(y);
        else if (f == "task_time_us" && y >= 100 && y <= 100000)
            c->cycleTimeUs = static_cast<int32_t>(y);
        else
            return fail("set card: unknown field or value '" + f + "'");
        return 0;
    }
    if (cmd == "set" && a.size() >= 6 && a[1] == "slave") {
        MotionCard *c = motion(a[2]);
        if (!c)
            return fail("set slave: no motion card " + a[2]);
        // Nodes count from 1 on the command line and from 0 in the slaves array, hence the y - 1:
        // node 12 is slaves[11].
        if (!toInt(a[3], y) || y < 1 || y > 12)
            return fail("set slave: NODE must be 1..12");
        Slave &s = c->slaves[static_cast<size_t>(y - 1)];
        const std::string &f = a[4];
        if (f == "input") {
            // PORT WORD: the input points the bench sets on a digital module's port.
            if (a.size() != 7 || !toInt(a[5], z) || !toInt(a[6], x) || x < -32768 || x > 0xFFFF)
                return fail("set slave: input PORT WORD (a 16-bit word)");
            // The in member is a bit mask of the ports that exist: with 0b0101 ports 0 and 2 pass
            // and port 1 is refused. The range test comes first so that the shift count stays
            // within 0..3.
            if (z < 0 || z > 3 || !((ioPortsOf(s).in >> z) & 1))
                return fail("set slave: that node has no input port " + a[5]);
            s.io.benchIn[static_cast<size_t>(z)] = static_cast<uint16_t>(x);
            return 0;
        }
        if (isAxisSetting(f)) {
            // Every axis of the slave; "none" removes a limit.
            std::optional<double> v;
            // v stays empty for "none", which is how applyAxisSetting() learns that a limit is to
            // be removed.
            if (a[5] != "none") {
                if (!toInt(a[5], z))
                    return fail("set slave: VALUE must be a number or none");
                v = static_cast<double>(z);
            }
            // Stops at the first axis that refuses the setting and reports its reason; axes
            // earlier in the loop have taken the value by then.
            for (Axis &ax : s.axes)
                if (std::string why = applyAxisSetting(ax.set, f, v); !why.empty())
                    return fail("set slave: " + why);
            return 0;
        }
        // Fields from here on need a number, and "none" is refused. z is free again, as the
        // branches above that used it have returned.
        if (!toInt(a[5], z))
            return fail("set slave: VALUE must be a number");
        if (f == "device_type")
            s.deviceType = static_cast<uint32_t>(z);
        else if (f == "identity")
            s.identity = static_cast<uint32_t>(z);
        else if (f == "version")
            s.version = static_cast<int16_t>(z);
        else if (f == "present")
            s.present = z != 0;
        else if (f == "socket") {
            if (std::string why = setCouplerSocket(s, z); !why.empty())
                return fail("set slave: " + why);
        } else if (f == "module_fault")
            setCouplerFault(s, static_cast<int16_t>(z));
        else if (f == "status")
            s.axes[0].statusBits = static_cast<int32_t>(z);
        else if (f == "firmware")
            s.params[{5, 0}] = static_cast<int32_t>(z);
        else
            return fail("set slave: unknown field '" + f + "'");
        return 0;
    }
    if (cmd == "set" && a.size() >= 5 && a[1] == "n750") {
        SecondCard *c = nullptr;
        // The loop has no break, so the !c test keeps the first card with that number. Text that
        // is no number leaves c null and gets the same answer as an unknown card.
        if (toInt(a[2], x))
            for (SecondCard &s : bench_.secondCards)
                if (s.cardNo == x && !c)
                    c = &s;
        if (!c)
            return fail("set n750: no second card " + a[2]);
        if (!toInt(a[4], y))
            return fail("set n750: VALUE must be a number");
        if (a[3] == "version")
            c->version = static_cast<int16_t>(y);
        else if (a[3] == "card_no")
            c->cardNo = static_cast<int16_t>(y);
        else if (a[3] == "initial_status")
            c->initStatus = static_cast<int16_t>(y);
        else
            return fail("set n750: unknown field '" + a[3] + "'");
        return 0;
    }
    if (cmd == "set" && a.size() >= 6 && a[1] == "n750-axis") {
        SecondCard *c = nullptr;
        if (toInt(a[2], x))
            for (SecondCard &s : bench_.secondCards)
                if (s.cardNo == x && !c)
                    c = &s;
        if (!c)
            return fail("set n750-axis: no second card " + a[2]);
        // Axes count from 0 here, unlike the nodes of the motion cards, so y is the index without
        // a shift.
        if (!toInt(a[3], y) || y < 0 || y > 3)
            return fail("set n750-axis: AXIS must be 0..3");
        // Signal name and value go on as plain words, because the value may be on, off or a number
        // depending on the signal.
        std::string why = c->motion.axes[static_cast<size_t>(y)].set(a[4], a[5]);
        if (!why.empty())
            return fail("set n750-axis: " + why);
        return 0;
    }
    // Four words are the least a fault needs: fault, its name, the card and one argument. Faults
    // with more arguments check the length again before reading them.
    if (cmd == "fault" && a.size() >= 4) {
        const std::string &f = a[1];
        MotionCard *c = motion(a[2]);
        if (!c)
            return fail("fault: no motion card " + a[2]);
        if (f == "boot") {
            // Any word other than "on" or "1" clears the fault.
            c->bootFails = a[3] == "on" || a[3] == "1";
            // A failing boot also takes down a card that is already up. Clearing the fault does
            // not set these flags again, so the card has to be started anew.
            if (c->bootFails)
                c->running = c->busReady = c->ringStarted = false;
            return 0;
        }
        if (f == "duplicate") {
            MotionCard *o = nullptr;
            int64_t other;
            // Leaving out c itself makes the command need a second card, even when both have the
            // same number already. If several match, the last one is taken, which makes no
            // difference as just the number is copied. The card's previous number is not kept.
            if (toInt(a[3], other))
                for (MotionCard &m : bench_.cards)
                    if (m.cardNo == other && &m != c)
                        o = &m;
            if (!o)
                return fail("fault duplicate: no other card " + a[3]);
            c->cardNo = o->cardNo;
            return 0;
        }
        if (f == "drop") {
            if (!toInt(a[3], y) || y < 1 || y > 12)
                return fail("fault drop: NODE must be 1..12");
            // Clears just the present flag; the slave's settings stay in place for when it is set
            // present again.
            c->slaves[static_cast<size_t>(y - 1)].present = false;
            return 0;
        }
        if (f == "stall" || f == "alarm") {
            // CARD NODE on|off|CODE [SLOT]
            int64_t slot = 0;
            // The slot is optional and stays 0 when absent, so the first axis is meant. The length
            // test stands first, which keeps a[4] and a[5] from being read when they do not exist.
            if (a.size() < 5 || a.size() > 6 || !toInt(a[3], y) || y < 1 || y > 12 ||
                (a.size() == 6 && (!toInt(a[5], slot) || slot < 0 || slot > 3)))
                return fail("fault " + f + ": CARD NODE " + (f == "stall" ? "on|off" : "CODE") + " [SLOT]");
            Axis &ax = c->slaves[static_cast<size_t>(y - 1)].axes[static_cast<size_t>(slot)];
            if (f == "stall") {
                if (a[4] != "on" && a[4] != "off")
                    return fail("fault stall: on or off");
                ax.stalled = a[4] == "on";
            } else {
                // The code is a 16-bit word, and the cast below keeps its bits: 0x8000 reaches
                // raiseAlarm() as -32768.
                if (!toInt(a[4], z) || z < 0 || z > 0xFFFF)
                    return fail("fault alarm: CODE must be 0..0xFFFF");
                ax.raiseAlarm(static_cast<int16_t>(z));
            }
            return 0;
        }
        if (f == "noise") {
            if (a.size() != 5 || !toInt(a[3], y) || y < 1 || y > 12 || (a[4] != "on" && a[4] != "off"))
                return fail("fault noise: CARD NODE on|off");
            c->slaves[static_cast<size_t>(y - 1)].io.noise = a[4] == "on";
            return 0;
        }
        if (f == "move") {
            // The upper limit is the largest int16_t, so a code can't turn negative when it is
            // stored as the status the move routines answer.
            if (a.size() != 5 || !toInt(a[3], y) || y < 1 || y > 12 || !toInt(a[4], z) || z < 0 || z > 0x7FFF)
                return fail("fault move: CARD NODE CODE (CODE 0..32767, 0 clears)");
            c->slaves[static_cast<size_t>(y - 1)].moveFault = static_cast<int16_t>(z);
            return 0;
        }
        if (f == "coupler") {
            if (a.size() != 5 || !toInt(a[3], y) || y < 1 || y > 12 || !toInt(a[4], z))
                return fail("fault coupler: CARD NODE CODE");
            // Goes through the same helper as 'set slave ... module_fault', so either command can
            // clear what the other has set.
            setCouplerFault(c->slaves[static_cast<size_t>(y - 1)], static_cast<int16_t>(z));
            return 0;
        }
        if (f == "hx-module") {
            if (a.size() != 6 || !toInt(a[3], y) || y < 1 || y > 12 || !toInt(a[4], z) ||
                (a[5] != "on" && a[5] != "off"))
                return fail("fault hx-module: CARD NODE SOCKET on|off");
            // Here "on" means that the module is silent. The socket has merely been parsed as a
            // number, and a refusal comes back as text.
            if (std::string why =
                    hxSilenceSocket(c->slaves[static_cast<size_t>(y - 1)], static_cast<int>(z), a[5] == "on");
                !why.empty())
                return fail("fault hx-module: " + why);
            return 0;
        }
        // The faults left all have the form CARD CODE and store the code in a field of the card.
        // The number is checked before the name, so an unknown fault with a word as its argument
        // is told about CODE first.
        if (!toInt(a[3], y))
            return fail("fault " + f + ": CODE must be a number");
        if (f == "bus-init")
            c->busInitError = static_cast<int16_t>(y);
        else if (f == "ring")
            c->ringError = static_cast<int16_t>(y);
        else if (f == "version")
            c->versionError = static_cast<int16_t>(y);
        else if (f == "device-table")
            c->deviceTableError = static_cast<int16_t>(y);
        else
            return fail("fault: unknown fault '" + f + "'");
        return 0;
    }
    if (cmd == "mpg") {
        // A wrong word count leaves c null, and the test of c comes first in the next condition,
        // so a[2] and a[3] are not read unless they exist.
        MotionCard *c = a.size() == 4 ? motion(a[1]) : nullptr;
        if (!c || !toInt(a[2], y) || y < 1 || y > 12 || !toInt(a[3], z) || std::llabs(z) > 1000000)
            return fail("mpg: CARD NODE PULSES (up to 1000000 either way)");
        // The node is passed on counted from 1, unlike the array indexes above.
        if (std::string why = ioTurnHandwheel(*c, static_cast<int>(y), z); !why.empty())
            return fail("mpg: " + why);
        return 0;
    }
    if ((cmd == "irq" || cmd == "irq-axis") && a.size() >= 3) {
        // The card number goes to the bench as given, without the lookup used by the other
        // commands, so an unknown card gets no message of its own here.
        if (!toInt(a[1], x) || !toInt(a[2], y) || (a.size() > 3 && !toInt(a[3], z)))
            return fail(cmd + ": numbers expected");
        // An unchanged serial after the raise shows that no event was queued for anyone. The
        // command then says so in out but still returns 0.
        uint64_t serial = bench_.eventSerial;
        if (cmd == "irq")
            bench_.raiseNodeInterrupt(static_cast<int>(x), static_cast<int>(y), static_cast<int32_t>(z));
        else
            bench_.raiseAxisInterrupt(static_cast<int>(x), static_cast<int>(y), static_cast<int32_t>(z));
        if (serial == bench_.eventSerial)
            out = "no process has linked an interrupt of that card\n";
        eventsCv_.notify_all();
        return 0;
    }
    // Known commands that are too short also end here: "irq 0" has two words where its branch asks
    // for three.
    return fail("unknown or incomplete command '" + cmd + "'; 'cardsim help' lists them");
}

} // namespace sim
