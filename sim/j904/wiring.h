// What drives a J904 card's inputs and counters on the bench: a wire from an
// output, a PWM channel or a counter's pulse output to an input or a counter.
#pragma once

#include <array>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sim::j904 {

enum class SourceKind { None, Output, Pwm, Pulse };

struct Source {
    SourceKind kind = SourceKind::None;
    int index = 0;
    bool operator==(const Source &) const = default;
};

constexpr int kPoints = 64, kCounters = 8, kPwmChannels = 4;

struct Wiring {
    std::array<Source, kPoints> inputs{};     // in0..63
    std::array<Source, kCounters> counters{}; // counter0..7

    // from: out0..63, pwm0..3, pulse0..7; to: in0..63, counter0..7. A target
    // has one source; a new wire replaces the old one. False with a reason.
    bool connect(const std::string &from, const std::string &to, std::string &why);
    // Takes the wire off a target; false when the name is no target.
    bool disconnect(const std::string &to, std::string &why);
    // "loopback": outputs 0..31 to inputs 0..31.
    void loopback();
    // A bench entry's "wiring" list of {"from": ..., "to": ...}; throws with
    // where and the item named.
    void load(const nlohmann::json &list, const std::string &where);
};

// "out5", "pwm0", "pulse3", "in7", "counter2" and the like.
std::string sourceName(const Source &s);

} // namespace sim::j904
