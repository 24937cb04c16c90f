// Traced calls as C: one block that repeats them, generated from the
// routine descriptions.
#pragma once

#include <string>
#include <vector>

#include "trace_recorder.h"

namespace trace {

// The block "{ ... }" for calls in order.
std::string cCode(const std::vector<Call> &calls);

} // namespace trace
