// The per-card thread that turns the card's interrupt event into calls of
// the application's callback.
#include "library.h"

namespace tallix {

namespace {

// Under the lock: read which inputs interrupted, tell the application,
// acknowledge them.
void HandleInterrupt(CardServiceRecord &r)
{
    CDeviceObject *d = DeviceAt(r.deviceIndex);
    if (!d)
        return;
    uint32_t v = 0;
    (void)ReadRegister(*d, reg::kInterruptControl, v);
    uint16_t status = 0;
    bool read = true;
    for (unsigned ch = 0; ch < 4 && read; ++ch) {
        read = ReadRegister(*d, reg::Trigger(ch), v) == kOk;
        if (read && (v & reg::kIntStatus))
            status |= static_cast<uint16_t>(1u << ch);
    }
    if (read && status && r.callback)
        r.callback(r.cardNo);
    // The callback may have closed the library: the device is then gone.
    // Only the inputs seen are acknowledged: an edge on another input during
    // the callback keeps its status and its signal for the next wake-up.
    d = DeviceAt(r.deviceIndex);
    for (unsigned ch = 0; d && ch < 4; ++ch)
        if ((status >> ch & 1) && ReadRegister(*d, reg::Trigger(ch), v) == kOk)
            (void)WriteRegister(*d, reg::Trigger(ch), v & ~reg::kIntStatus);
}

} // namespace

void InterruptServiceThread(std::shared_ptr<ServiceControl> control, CardServiceRecord *record, uint64_t seen)
{
    if (!control->event)
        return;
    Library &lib = library();
    while (control->running.load()) {
        seen = platform::waitEvent(control->event, seen);
        if (!control->running.load())
            return;
        // Gives up the wait for the lock when close ends this thread.
        if (!lib.lock.lockUnless(control->running))
            return;
        if (record->linked)
            HandleInterrupt(*record);
        lib.lock.unlock();
        platform::resetEvent(control->event);
    }
}

} // namespace tallix
