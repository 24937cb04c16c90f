/*
 * Turns wire names such as "out5" and "counter2" into entries of a wiring table, and table entries
 * back into source names. The table is kept by target: each input or counter slot holds the one
 * source that drives it. Connecting parses the source name, looks up the target's slot and writes
 * the one into the other, while loading a bench list runs each item through that same path and
 * turns a refusal into an exception.
 */
#include "wiring.h"

#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace sim::j904 {

namespace {

// "prefix<n>" with n below limit; -1 when the name is not of that form.
int numbered(const std::string &name, const char *prefix, int limit)
{
    // The length limit admits one or two digits, so the sum below stays at 99 or less and cannot
    // overflow. For "out63" it runs 6, then 6 * 10 + 3 = 63, which passes a limit of 64; "out64"
    // yields -1.
    std::string p(prefix);
    if (name.size() <= p.size() || name.compare(0, p.size(), p) != 0 || name.size() > p.size() + 2)
        return -1;
    int n = 0;
    for (size_t i = p.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    if (name.size() > p.size() + 1 && name[p.size()] == '0')
        return -1; // no leading zeros: one name per point
    return n < limit ? n : -1;
}

// On failure s keeps its old value.
bool parseSource(const std::string &name, Source &s)
{
    const std::pair<const char *, std::pair<SourceKind, int>> kinds[] = {{"out", {SourceKind::Output, kPoints}},
                                                                         {"pwm", {SourceKind::Pwm, kPwmChannels}},
                                                                         {"pulse", {SourceKind::Pulse, kCounters}}};
    for (const auto &[prefix, kind] : kinds)
        if (int n = numbered(name, prefix, kind.second); n >= 0) {
            s = {kind.first, n};
            return true;
        }
    return false;
}

// The slot a target name stands for, or null.
Source *target(Wiring &w, const std::string &name)
{
    if (int n = numbered(name, "in", kPoints); n >= 0)
        return &w.inputs[n];
    if (int n = numbered(name, "counter", kCounters); n >= 0)
        return &w.counters[n];
    return nullptr;
}

} // namespace

bool Wiring::connect(const std::string &from, const std::string &to, std::string &why)
{
    Source s;
    // Both names are checked before the slot is written, so a refused wire leaves the old one in
    // place.
    if (!parseSource(from, s)) {
        why = "'" + from + "' is no source (out0..63, pwm0..3, pulse0..7)";
        return false;
    }
    Source *t = target(*this, to);
    if (!t) {
        why = "'" + to + "' is no target (in0..63, counter0..7)";
        return false;
    }
    *t = s;
    return true;
}

bool Wiring::disconnect(const std::string &to, std::string &why)
{
    Source *t = target(*this, to);
    if (!t) {
        why = "'" + to + "' is no target (in0..63, counter0..7)";
        return false;
    }
    *t = {};
    return true;
}

void Wiring::loopback()
{
    // Inputs 32 and up, and the counters, keep the wires they have.
    for (int i = 0; i < 32; ++i)
        inputs[i] = {SourceKind::Output, i};
}

void Wiring::load(const nlohmann::json &list, const std::string &where)
{
    if (!list.is_array())
        throw std::runtime_error(where + ": expected an array of {\"from\": ..., \"to\": ...}");
    int i = 0;
    for (const auto &item : list) {
        std::string at = where + "[" + std::to_string(i++) + "]";
        // The order matters: the items are const, so from and to may be indexed only once both are
        // known to exist. Requiring exactly two members also rejects extra keys.
        if (!item.is_object() || item.size() != 2 || !item.contains("from") || !item.contains("to") ||
            !item["from"].is_string() || !item["to"].is_string())
            throw std::runtime_error(at + ": expected {\"from\": SOURCE, \"to\": TARGET}");
        std::string why;
        // Items add to the wires already present, and a later item for the same target wins. When
        // one throws, those before it stay connected.
        if (!connect(item["from"].get<std::string>(), item["to"].get<std::string>(), why))
            throw std::runtime_error(at + ": " + why);
    }
}

std::string sourceName(const Source &s)
{
    switch (s.kind) {
    case SourceKind::Output:
        return "out" + std::to_string(s.index);
    case SourceKind::Pwm:
        return "pwm" + std::to_string(s.index);
    case SourceKind::Pulse:
        return "pulse" + std::to_string(s.index);
    case SourceKind::None:
        break;
    }
    return "none";
}

} // namespace sim::j904
