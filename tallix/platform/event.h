// The card's interrupt event: an eventfd from the driver, used as a
// manual-reset event. Setting it wakes every thread waiting at that moment,
// even when one of them resets it at once; it stays set until reset. Each
// waiting thread also keeps the count of settings it has seen, so that a
// setting that another thread reset before this one came back to wait is
// still seen once: no interrupt is lost between two waits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tallix::platform {

class Event;
// Shared, so that a copy of the handle keeps the event alive (like a
// duplicated handle) while a thread still waits on it.
using EventHandle = std::shared_ptr<Event>;

// Opens the driver's event "Global\TALLIXWEvt<i>E0"; null when there is none.
EventHandle openEvent(const char *objectName);

// Sets the event for this process's waiters only (a stop); the driver's own
// event is never written.
void setEvent(const EventHandle &e);
void resetEvent(const EventHandle &e);
// Settings so far: a waiting thread starts from this.
uint64_t eventSettings(const EventHandle &e);
// Waits without time-out until the event is set or set again since seen;
// returns the new count of settings.
uint64_t waitEvent(const EventHandle &e, uint64_t seen);

// While a thread waits on the event, it also watches fd (the driver's
// socket) and runs onHangUp once, on that thread, when the driver hangs up:
// a driver that dies cannot say so otherwise. unwatchHangUp returns once the
// action can no longer run; call it before fd is closed.
void watchHangUp(const EventHandle &e, int fd, std::function<void()> onHangUp);
void unwatchHangUp(const EventHandle &e);

} // namespace tallix::platform
