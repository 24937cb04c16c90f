// The library's global state: one instance per process, made when the
// library is loaded and destroyed when it is unloaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/device_manager.h"
#include "platform/event.h"
#include "platform/recursive_lock.h"
#include "platform/thread.h"
#include "status.h"
#include "tallix.h"

namespace tallix {

// What a card's service thread watches; shared with the thread, so that a
// thread that outlives its record's open (it closed the library from its own
// callback) never sees a later open's flag.
struct ServiceControl {
    std::atomic<uint16_t> running{1};
    platform::EventHandle event;
};

struct CardServiceRecord {
    uint16_t opened = 0;
    platform::EventHandle event;
    std::unique_ptr<platform::Thread> thread;
    std::shared_ptr<ServiceControl> control; // holds the running flag
    uint32_t threadId = 0;
    uint8_t deviceIndex = 0;
    uint16_t linked = 0;
    uint8_t cardNo = 0;
    TALLIX_InterruptCallback callback = nullptr;
    uint32_t pwmFrequency = 0; // last set on any channel: what the getters report
    uint32_t pwmDuty = 0;
    // Each channel's own duty, so that a new frequency keeps that channel's
    // ratio rather than another channel's.
    uint32_t pwmChannelDuty[4] = {};

    bool running() const { return control && control->running.load() != 0; }
};

struct Library {
    uint8_t CardIndexMap[kMaxCards] = {};
    uint8_t DeviceCount = 0;
    CardServiceRecord ServiceRecords[kMaxCards];
    uint16_t OutputErrorHandle[kMaxCards] = {};
    platform::RecursiveLock lock;
    CObjectFactory factory;
    // Another process holds the library: every export refuses.
    bool refused = false;
    // Service threads that closed the library from their own callback; they
    // end by themselves and are joined by the next open, close or unload.
    std::vector<std::unique_ptr<platform::Thread>> finishing;
};

// The state; valid from load to unload.
Library &library();

// The device object with this index, or null (under the lock).
CDeviceObject *DeviceAt(uint8_t index);

// Register access of the families: 0 or the read (6) / write (7) status.
uint16_t ReadRegister(const CDeviceObject &d, uint32_t offset, uint32_t &value);
uint16_t WriteRegister(const CDeviceObject &d, uint32_t offset, uint32_t value);

// The steps every export with a card number or device index shares: the
// range check before the lock, a refused process, the lock, the operation.
template <class F> uint16_t WithLibrary(unsigned index, F operation)
{
    if (index >= kMaxCards)
        return kBadCardNumber;
    Library &lib = library();
    if (lib.refused)
        return kNoDevice;
    platform::LockGuard g(lib.lock);
    return operation(lib);
}

// A card operation: the shared steps, then the operation's own argument
// checks (14 before any device is looked up, so that a refused call never
// touches a register), then the device of the card number.
template <class F> uint16_t WithCard(unsigned cardNo, bool argumentsOk, F operation)
{
    if (cardNo >= kMaxCards)
        return kBadCardNumber;
    if (!argumentsOk)
        return kOutOfRange;
    return WithLibrary(cardNo, [&](Library &lib) -> uint16_t {
        CDeviceObject *d = DeviceAt(lib.CardIndexMap[cardNo]);
        return d ? operation(*d) : uint16_t(kNoDevice);
    });
}

template <class F> uint16_t WithCard(unsigned cardNo, F operation)
{
    return WithCard(cardNo, true, operation);
}

// The service record of a card number that names a device (under the lock).
CardServiceRecord &RecordOf(unsigned cardNo);

// Lifecycle, under the lock.
uint16_t OpenCards(uint8_t &count);
void CloseCards();
// What unloading does to cards still open (no lock).
void ShutDownCards();

// The per-card thread that waits on the card's event; seen is the event's
// count of settings when the thread was made, so that none after is missed.
void InterruptServiceThread(std::shared_ptr<ServiceControl> control, CardServiceRecord *record, uint64_t seen);
// Switches the four trigger interrupts off and clears their status bits.
void DisableInterrupts(const CDeviceObject &d);
// Switches PWM and watchdog off on all four channels.
void SwitchOffPwmAndWatchdog(const CDeviceObject &d);

} // namespace tallix
