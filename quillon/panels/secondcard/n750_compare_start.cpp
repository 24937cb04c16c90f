// Starting a compare: the checks, the stored positions and the calls of each
// mode. Every box and the point count are checked before the first call, so
// a refused start leaves the channel as it was; counts are computed in 64
// bits, so no start position, end and interval can overflow them.
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <optional>
#include <vector>

#include "cardlib_calls.h"
#include "n750_compare.h"
#include "n750_compare_direction.h"
#include "state/n750_tables.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace panels::secondcard {

namespace {

enum Mode { CompareCount, HighSpeed, TableCount, Level };

// The largest table a start sends (1 MiB of positions).
constexpr int64_t kMaxTable = 262144;

// What one start sends for its mode, worked out before anything is sent.
struct Plan {
    int64_t count = 0;
    std::vector<int32_t> table;
};

bool fits(int64_t v, int bits)
{
    const int64_t lim = int64_t{1} << (bits - 1);
    return v >= -lim && v < lim;
}

// nullopt for a range error: a table of fewer than 1 or more than kMaxTable
// points, a high-speed interval beyond 16 bits or count beyond 32 bits.
std::optional<Plan> planFor(int mode, bool forward, int32_t s, int32_t e, int32_t i)
{
    Plan p;
    if (mode != HighSpeed && mode != TableCount)
        return p;
    const int64_t span = forward ? int64_t{e} - s : int64_t{s} - e;
    p.count = ui::roundEven(static_cast<double>(span) / static_cast<double>(i));
    if (mode == HighSpeed) {
        if (!fits(i, 16) || !fits(p.count, 32))
            return std::nullopt;
        return p;
    }
    if (p.count < 1 || p.count > kMaxTable)
        return std::nullopt;
    p.table.reserve(static_cast<size_t>(p.count));
    const int64_t step = forward ? i : -int64_t{i};
    for (int64_t k = 0; k < p.count; ++k) {
        const int64_t v = s + k * step;
        if (!fits(v, 32))
            return std::nullopt;
        p.table.push_back(static_cast<int32_t>(v));
    }
    return p;
}

} // namespace

void N750Compare::start(bool forward)
{
    direction_->setForward(forward);
    if (!chosen_) {
        ui::msg("Please select card number", "Caution!");
        return;
    }
    const std::optional<int64_t> left = ui::toWhole(start_->text(), 32), right = ui::toWhole(end_->text(), 32);
    if (!left || !right)
        return;
    if (*left == *right) {
        ui::msg("Start position equal end position", "Caution!");
        return;
    }
    auto &t = state::n750Config();
    const size_t c = entry();
    // The value under "Start Position" is always the start.
    t.N750CmpValue1[c] = static_cast<int32_t>(forward ? *left : *right);
    t.N750CmpValue2[c] = static_cast<int32_t>(forward ? *right : *left);
    const std::optional<int64_t> interval = ui::toWhole(interval_->text(), 32);
    if (!interval)
        return;
    if (*interval == 0) {
        ui::msg("Interval is 0", "Caution!");
        return;
    }
    t.N750CmpValue3[c] = static_cast<int32_t>(*interval);
    const int32_t s = t.N750CmpValue1[c], e = t.N750CmpValue2[c], i = t.N750CmpValue3[c];
    int mode = 0;
    while (mode < 4 && mode_->text() != QLatin1String(kModes[mode]))
        ++mode;
    if (mode > Level)
        return;
    const std::optional<Plan> plan = planFor(mode, forward, s, e, i);
    if (!plan)
        return;

    const int16_t ch = channel();
    cardlib::_n750_set_trigger_enable(card_, ch, 0);
    cardlib::_n750_set_trigger_src(card_, ch, t.N750CmpSourceAxis[c], t.N750CmpOutput[c], t.N750CmpPulseWidth[c]);
    switch (mode) {
    case CompareCount:
        cardlib::_n750_position_cmp(card_, ch, s, e, i);
        break;
    case TableCount:
        cardlib::_n750_position_cmp_table(card_, ch, plan->table.data(), static_cast<int32_t>(plan->count),
                                          ch * 0xC0000);
        break;
    case HighSpeed:
        cardlib::_n750_position_cmp_high_speed(card_, ch, s, forward ? 0 : 1, static_cast<int16_t>(i),
                                               static_cast<int32_t>(plan->count));
        break;
    case Level:
        cardlib::_n750_position_cmp_level(card_, ch, s, e, i, 1);
        break;
    default:
        break;
    }
    cardlib::_n750_set_trigger_enable(card_, ch, 1);
    if (std::find(started_.begin(), started_.end(), Started{card_, ch}) == started_.end())
        started_.push_back({card_, ch});
}

} // namespace panels::secondcard
