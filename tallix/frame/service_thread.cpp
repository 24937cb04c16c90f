// The per-card thread that turns the card's interrupt event into calls of
// the application's callback.
#include "library.h"

namespace tallix {

namespace {

// Under the lock: read which inputs interrupted, tell the application,
// acknowledge them. True when an input interrupted again while it was being
// handled: its status is left set for another call.
bool HandleInterrupt(CardServiceRecord &r)
{
    CDeviceObject *d = DeviceAt(r.deviceIndex);
    if (!d)
        return false;
    uint32_t v = 0;
    (void)ReadRegister(*d, reg::kInterruptControl, v);
    uint16_t status = 0;
    uint32_t counts[4] = {};
    bool read = true;
    for (unsigned ch = 0; ch < 4 && read; ++ch) {
        read = ReadRegister(*d, reg::Trigger(ch), v) == kOk;
        if (read && (v & reg::kIntStatus)) {
            status |= static_cast<uint16_t>(1u << ch);
            counts[ch] = v & reg::kTriggerCount;
        }
    }
    if (read && status && r.callback)
        r.callback(r.cardNo);
    // The callback may have closed the library: the device is then gone.
    // Only the inputs seen are acknowledged: an edge on another input during
    // the callback keeps its status and its signal for the next wake-up. An
    // edge on an input seen, after the read above, shows as a count that
    // moved: clearing the status would take that edge for the one the
    // callback was told of, so the status stays for another call. (A count
    // the callback reset itself costs one more call, never an edge.)
    d = DeviceAt(r.deviceIndex);
    bool again = false;
    for (unsigned ch = 0; d && ch < 4; ++ch) {
        if (!(status >> ch & 1) || ReadRegister(*d, reg::Trigger(ch), v) != kOk)
            continue;
        if ((v & reg::kTriggerCount) != counts[ch] && (v & reg::kIntEnable) && (v & reg::kIntStatus)) {
            again = true;
            continue;
        }
        (void)WriteRegister(*d, reg::Trigger(ch), v & ~reg::kIntStatus);
    }
    return again;
}

} // namespace

void InterruptServiceThread(std::shared_ptr<ServiceControl> control, CardServiceRecord *record, uint64_t seen)
{
    if (!control->event)
        return;
    Library &lib = library();
    bool again = false;
    while (control->running.load()) {
        // A status left set is handled again without waiting: its own signal
        // may already have been taken with the earlier one.
        if (!again)
            seen = platform::waitEvent(control->event, seen);
        if (!control->running.load())
            return;
        // Gives up the wait for the lock when close ends this thread.
        if (!lib.lock.lockUnless(control->running))
            return;
        again = record->linked && HandleInterrupt(*record);
        lib.lock.unlock();
        platform::resetEvent(control->event);
    }
}

} // namespace tallix
