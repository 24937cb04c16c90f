// Opening and closing the cards: the device scan, card numbers, service
// threads, and what open and close do to the outputs, PWM and watchdogs.
#include "library.h"

namespace tallix {

namespace {

// Expects the lock to be held. The event is stored in the control before the thread starts,
// because the thread ends at once when it finds none there.
void StartServiceThread(Library &lib, uint8_t index, const CDeviceObject &d)
{
    CardServiceRecord &r = lib.ServiceRecords[index];
    r.event = d.EventHandle();
    r.control = std::make_shared<ServiceControl>();
    r.control->event = r.event;
    r.thread = std::make_unique<platform::Thread>();
    uint64_t seen = platform::eventSettings(r.event);
    // The thread holds its own reference to the control, so the control stays valid after
    // StopServiceThread resets the record's. The record is passed as a plain pointer into the
    // library's fixed array.
    if (r.thread->start([control = r.control, record = &r, seen] { InterruptServiceThread(control, record, seen); },
                        2)) {
        r.threadId = r.thread->id();
    } else {
        // The control stays in the record, so closing still finds this record and resets it.
        r.thread.reset(); // no thread: open still succeeds
        r.threadId = 0;
    }
    r.opened = 1;
}

// Ends a service thread and waits for it; a thread that closes the library
// from its own callback ends when the callback returns.
void StopServiceThread(Library &lib, CardServiceRecord &r)
{
    if (r.running()) {
        // The flag must drop before the wake-ups, or a woken thread would see it still set and
        // wait again. The thread may be waiting for the event or for the lock, which close itself
        // holds, so both waits are ended; otherwise the join below could block forever.
        r.control->running = 0;
        platform::setEvent(r.control->event);
        lib.lock.wakeWaiters();
    }
    if (r.thread) {
        // A thread cannot join itself, so its object is parked in finishing for a later call to
        // join.
        if (r.thread->isCurrent())
            lib.finishing.push_back(std::move(r.thread));
        else
            r.thread->join();
    }
    r.thread.reset();
    r.control.reset();
    r.event.reset();
    r.threadId = 0;
    r.opened = 0;
}

void JoinFinishedThreads(Library &lib)
{
    // The calling thread's own entry is kept, which matters when a callback closes or reopens the
    // library.
    std::erase_if(lib.finishing, [](const std::unique_ptr<platform::Thread> &t) {
        if (t->isCurrent())
            return false;
        t->join();
        return true;
    });
}

void ClearOutputs(Library &lib, unsigned cardNo, const CDeviceObject &d)
{
    // A nonzero entry for this card number leaves the outputs as they are.
    if (lib.OutputErrorHandle[cardNo] == 0)
        (void)WriteRegister(d, reg::kOutputLow, 0);
}

} // namespace

void SwitchOffPwmAndWatchdog(const CDeviceObject &d)
{
    for (unsigned ch = 0; ch < 4; ++ch) {
        uint32_t v = 0;
        // Each write depends on its own read: writing back a value never read would wipe the
        // period or the watchdog time.
        if (ReadRegister(d, reg::PwmPeriod(ch), v) == kOk)
            (void)WriteRegister(d, reg::PwmPeriod(ch), v & ~reg::kPwmEnable);
        if (ReadRegister(d, reg::PwmDutyWatchdog(ch), v) == kOk)
            (void)WriteRegister(d, reg::PwmDutyWatchdog(ch), v & ~reg::kWatchdogEnable);
    }
}

void DisableInterrupts(const CDeviceObject &d)
{
    uint32_t v = 0;
    for (unsigned ch = 0; ch < 4; ++ch)
        if (ReadRegister(d, reg::Trigger(ch), v) == kOk)
            (void)WriteRegister(d, reg::Trigger(ch), v & ~reg::kIntEnable);
    // The second pass starts only when all four enables have been dealt with. It reads each
    // register again, so the enable bit just cleared is not written back as set.
    for (unsigned ch = 0; ch < 4; ++ch)
        if (ReadRegister(d, reg::Trigger(ch), v) == kOk)
            (void)WriteRegister(d, reg::Trigger(ch), v & ~reg::kIntStatus);
}

uint16_t OpenCards(uint8_t &count)
{
    Library &lib = library();
    count = 0;
    JoinFinishedThreads(lib);
    // An existing device manager means the cards are already open: the count is returned without a
    // new scan, and numbers and threads stay as they are.
    if (CDeviceManager *m = lib.factory.GetDeviceManager()) {
        count = static_cast<uint8_t>(m->GetDeviceCount());
        return kOk;
    }
    std::fill(std::begin(lib.CardIndexMap), std::end(lib.CardIndexMap), kNoCard);
    CDeviceManager *m = lib.factory.CreateDeviceManager(kMaxCards);
    if (!m || !m->Scan())
        return kOpenFailed;
    lib.DeviceCount = static_cast<uint8_t>(m->GetDeviceCount());
    for (uint8_t i = 0; i < lib.DeviceCount; ++i) {
        CDeviceObject *d = m->GetDeviceObject(i);
        if (!d)
            continue;
        // A card whose identity cannot be read gets no card number: it is
        // served but cannot be addressed.
        uint32_t id = 0;
        bool known = ReadRegister(*d, reg::kIdentity, id) == kOk;
        // The top four bits are the card number: an identity of 0x30000000 gives 3. The result is
        // at most 15, so it fits the map of kMaxCards entries.
        unsigned n = id >> 28;
        // When two devices carry the same number, the later one takes the entry; the earlier one
        // is still served but no longer addressable.
        if (known)
            lib.CardIndexMap[n] = i;
        StartServiceThread(lib, i, *d);
        // Outputs need a valid number because their setting is kept per card number; the PWM step
        // below needs only the device.
        if (known)
            ClearOutputs(lib, n, *d);
        SwitchOffPwmAndWatchdog(*d);
    }
    count = lib.DeviceCount;
    return kOk;
}

void CloseCards()
{
    Library &lib = library();
    for (unsigned n = 0; n < kMaxCards; ++n) {
        uint8_t index = lib.CardIndexMap[n];
        CDeviceObject *d = index == kNoCard ? nullptr : DeviceAt(index);
        if (!d)
            continue;
        ClearOutputs(lib, n, *d);
        // Interrupts go off before the thread is stopped, and the device is released only after
        // all threads have been told to end.
        DisableInterrupts(*d);
        StopServiceThread(lib, lib.ServiceRecords[index]);
        SwitchOffPwmAndWatchdog(*d);
    }
    // Devices that no card number reaches (a duplicate number, an unreadable
    // identity) have service threads too; none may outlive its device.
    for (CardServiceRecord &r : lib.ServiceRecords)
        if (r.thread || r.control)
            StopServiceThread(lib, r);
    lib.factory.ReleaseDeviceManager();
    JoinFinishedThreads(lib);
}

void ShutDownCards()
{
    Library &lib = library();
    CDeviceManager *m = lib.factory.GetDeviceManager();
    if (!m)
        return;
    for (CardServiceRecord &r : lib.ServiceRecords)
        if (r.thread || r.control)
            StopServiceThread(lib, r);
    // Walking device indexes instead of card numbers also reaches devices without a number. Unlike
    // CloseCards, this leaves the outputs alone and makes no pass to clear the interrupt status.
    for (unsigned i = 0; i < m->GetDeviceCount(); ++i) {
        if (CDeviceObject *d = m->GetDeviceObject(static_cast<uint8_t>(i))) {
            uint32_t v = 0;
            for (unsigned ch = 0; ch < 4; ++ch)
                if (ReadRegister(*d, reg::Trigger(ch), v) == kOk)
                    (void)WriteRegister(*d, reg::Trigger(ch), v & ~reg::kIntEnable);
            SwitchOffPwmAndWatchdog(*d);
        }
    }
    lib.factory.ReleaseDeviceManager();
}

} // namespace tallix
