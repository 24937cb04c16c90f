// Settings of pulse-module axes (NL-4PX, HX1PY, HX1PW): limit and servo-on
// polarities, the DO2 output, pulse formats, homing ratio, alarm polarity.
// Each is kept on the axis, read back and shown by `cardsim show`.
#include <utility>

#include "routines.h"

namespace sim {

namespace {

// Routines (card, node, slot, value) setting one field within its range.
struct PulseSetting {
    const char *name;
    int16_t Axis::*field;
    int16_t min, max;
    int32_t clearsStatus; // a latched status bit the new setting clears
};

const PulseSetting kSettings[] = {
    {"_RVK_01_nl_4px_set_PEL_polarity", &Axis::pelPolarity, 0, 1, 1 << 14},
    {"_RVK_01_nl_4px_set_MEL_polarity", &Axis::melPolarity, 0, 1, 1 << 15},
    {"_RVK_01_set_nl_4px_svon_polarity", &Axis::svonPolarity, 0, 1, 0},
    {"_RVK_01_set_nl_4px_DO2", &Axis::do2, 0, 1, 0},
    {"_RVK_01_set_nl_4px_ipulser_mode", &Axis::ipulserMode, 0, 1, 0},
    {"_RVK_01_set_nl_4px_opulser_mode", &Axis::opulserMode, 0, 3, 0},
    {"_RVK_01_set_nl_4px_homing_ratio", &Axis::homingRatio, 1, 32767, 0},
    {"_RVK_01_set_1pw_alm_polarity", &Axis::almPolarity, 0, 1, 0},
};

template <size_t I> int16_t setValue(AxisRef &r, wire::Call &c)
{
    const PulseSetting &s = kSettings[I];
    int64_t v = c.in(3);
    if (v < s.min || v > s.max)
        return kApiInputError;
    r.axis->*s.field = static_cast<int16_t>(v);
    r.axis->statusBits &= ~s.clearsStatus;
    return kOk;
}

template <size_t... I> void registerSettings(std::index_sequence<I...>)
{
    (registerHandler(kSettings[I].name, onAxis<setValue<I>>), ...);
}

} // namespace

void registerPulseAxisRoutines()
{
    registerSettings(std::make_index_sequence<std::size(kSettings)>());
}

} // namespace sim
