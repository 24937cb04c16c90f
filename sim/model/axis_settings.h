// Axis settings by name, as bench files and `cardsim set slave` give them.
#pragma once

#include <optional>
#include <string>

#include "axis.h"

namespace sim {

bool isAxisSetting(const std::string &key);
// Sets one setting (nullopt: "none", for the optional positions). Returns
// why the value is refused, or an empty text.
std::string applyAxisSetting(AxisSettings &s, const std::string &key, std::optional<double> v);
// The names, for help texts and messages.
const char *axisSettingNames();

} // namespace sim
