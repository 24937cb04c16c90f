#include "dio_interrupt.h"

#include "cardlib_calls.h"
#include "ui/action_aborted.h"

namespace state {

DioCallbackCounts &dioCallbackCounts()
{
    static DioCallbackCounts counts{};
    return counts;
}

void zeroCallbackCounts(DioCallbackCounts &counts)
{
    for (auto &c : counts)
        c.store(0, std::memory_order_relaxed);
}

void countInterrupts(DioCallbackCounts &counts, uint16_t status)
{
    for (size_t i = 0; i < counts.size(); ++i)
        if (status >> i & 1)
            counts[i].fetch_add(1, std::memory_order_relaxed);
}

void DioInterruptCallback(uint32_t card_no)
{
    uint16_t status = 0;
    try {
        cardlib::_TALLIX_get_int_status(static_cast<uint8_t>(card_no), &status);
    } catch (const ui::ActionAborted &) {
        // A missing routine ends a user's action; here there is none to end,
        // and nothing may leave this thread through the library.
        return;
    }
    countInterrupts(dioCallbackCounts(), status);
}

} // namespace state
