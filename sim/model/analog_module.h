// The remote analog modules on a card's ring: the four inputs of an NL-4AI
// (each a signal or a wire from an NL-4AO channel, with seeded noise, an
// offset and gain error that calibration removes), the four outputs of an
// NL-4AO (range, code, offset, gate, alarms), and the card's PID settings
// fed from them. Readings are computed on demand from model time: nothing
// runs per bus cycle.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sim {

struct Slave;
struct MotionCard;

constexpr uint32_t kAnalogInModule = 0x08140191;  // NL-4AI
constexpr uint32_t kAnalogOutModule = 0x08180191; // NL-4AO

// How long a zero or full-scale calibration keeps its channel busy.
constexpr int64_t kCalibrationBusyUs = 5000;
// The alarm code an NL-4AO channel raises for an open current loop.
constexpr int16_t kOpenLoopAlarm = 1;

enum class AiSource { Constant, Sine, Ramp, Square, Wire };

// One calibration step (zero or full scale) of an input channel.
struct CalibrationStep {
    int64_t doneAt = -1;  // model time a started step completes (-1: none running)
    bool stuck = false;   // a fault keeps a running step busy
    bool applied = false; // the step's error is removed
    bool busy(int64_t now) const { return doneAt >= 0 && (stuck || now < doneAt); }
};

struct AiChannel {
    int16_t range = 0;   // 0..5
    int16_t average = 0; // 2^average samples
    bool enabled = true;
    AiSource source = AiSource::Constant;
    double level = 0;     // constant value, centre of the waveforms
    double amplitude = 0; // peak deviation of sine, ramp and square
    double frequency = 1; // Hz
    double noise = 0;     // standard deviation of the noise added to each sample
    int wireNode = 0, wireChannel = 0;
    double offsetError = 0, gainError = 0; // what the converter adds before calibration
    CalibrationStep zero, full;
};

struct AiModule {
    int16_t conversionTime = 0; // rate code 0..6
    uint64_t seed = 1;          // noise generator seed
    std::array<AiChannel, 4> ch;
};

struct AoChannel {
    int16_t range = 3;
    uint16_t code = 0;
    int16_t offset = 0;
    bool enabled = true;
    bool overRange = false;
    bool errorHandle = false;
    bool openLoop = false;  // nothing connected: a current range alarms
    int16_t faultCause = 0; // alarm cause set from outside (0: none)
    int16_t alarm = 0;      // the alarm code the status word shows
    // Levels the channel drove, from the model time each began (oldest
    // first), so that an input averages over what the wire really carried.
    std::deque<std::pair<int64_t, double>> history;
};

struct AoModule {
    bool active = false; // outputs drive only while active
    std::array<AoChannel, 4> ch;
};

// A module's state, whichever of the two kinds the slave is.
struct AnalogModule {
    AiModule in;
    AoModule out;
};

// What the card's PID function was given.
struct PidSettings {
    bool daSet = false;
    double daValue = 0;
    bool paramsSet = false;
    std::array<double, 9> params{}; // P, I, D, integral max/min, command max/min, feedback max/min
    int32_t cycleTime = 0;
    bool sourceSet = false;
    std::array<int16_t, 7> source{}; // source type/node/slot, target type/node/slot, enable
};
using PidTable = std::map<int, PidSettings>;

// Range tables: minimum and span of each code.
std::pair<double, double> aiRange(int code);
std::pair<double, double> aoRange(int code);
// Conversion rate of a rate code, in samples per second.
double aiRate(int code);

// Raw code of a value on an input range: (v - minimum) / span x 65535,
// rounded and clamped; 0 on the NULL range.
uint16_t aiRawOf(double v, int range);
// What an NL-4AO channel drives now (V or mA), 0 when it does not.
double aoLevel(const Slave &s, int channel);
// The read-back code: code + offset, clamped to 0..65535.
uint16_t aoReadBack(const AoChannel &c);
// The channel's status word: range bits, flags, alarm code in bits 6..15.
uint16_t aoStatusWord(const AoChannel &c);
// Latches an alarm whose cause is present; call after every change.
void aoUpdateAlarm(const Slave &s, AoChannel &c);
// Records the level the channel drives from now on.
void aoRecordLevel(Slave &s, int channel, int64_t now);

// Finishes calibration steps whose time has come.
void aiSettle(AiChannel &c, int64_t now);
// The raw reading of an input channel at model time `now` (averaging,
// noise, errors and calibration included).
uint16_t aiReading(const MotionCard &card, const Slave &s, int channel, int64_t now);

// Bench file: "channels" (and "noise_seed", "conversion_time") of an analog
// module entry. Throws std::runtime_error on a wrong entry.
void analogReadSlave(const nlohmann::json &j, Slave &s, const std::string &where);
// Refuses wires that lead to no NL-4AO channel of the card.
void analogCheckWires(const MotionCard &c, const std::string &where);
// Adds the channels of an analog module to its `cardsim show` entry.
void analogDescribe(const MotionCard &c, int node, int64_t now, nlohmann::json &slave);
nlohmann::json pidDescribe(const PidTable &t);

// Control commands: `fault ao-alarm|ao-open-loop|ai-cal ...` and `set
// ai-signal|ai-error ...` (args as typed, the command first, the card in
// args[2]). "" or why not.
bool isAnalogCommand(const std::vector<std::string> &args);
std::string analogControl(MotionCard &c, const std::vector<std::string> &args, int64_t now);

} // namespace sim
