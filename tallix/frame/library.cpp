#include "library.h"

#include "platform/process_lock.h"

namespace tallix {

namespace {

Library *state = nullptr;

// Process attach: one process at a time holds the library.
__attribute__((constructor)) void OnLoad()
{
    bool first = platform::acquireProcessLock();
    library().refused = !first;
    if (!first)
        platform::reportLibraryInUse();
}

// Process detach: what is still open is switched off, every thread ended,
// every device object released, and the lock file let go.
__attribute__((destructor)) void OnUnload()
{
    if (!state)
        return;
    ShutDownCards();
    for (auto &t : state->finishing)
        t->join();
    bool held = !state->refused;
    // exit() inside a callback (or an export) ends the process on a thread
    // that holds the lock, while other threads may still be inside the
    // library: its state stays for them, the process is ending anyway.
    if (!state->lock.heldByCurrentThread()) {
        delete state;
        state = nullptr;
    }
    if (held)
        platform::releaseProcessLock();
}

} // namespace

Library &library()
{
    if (!state)
        state = new Library;
    return *state;
}

CDeviceObject *DeviceAt(uint8_t index)
{
    CDeviceManager *m = library().factory.GetDeviceManager();
    return m ? m->GetDeviceObject(index) : nullptr;
}

CardServiceRecord &RecordOf(unsigned cardNo)
{
    Library &lib = library();
    return lib.ServiceRecords[lib.CardIndexMap[cardNo]];
}

uint16_t ReadRegister(const CDeviceObject &d, uint32_t offset, uint32_t &value)
{
    return d.ReadRegister32(0, offset, value) ? kOk : kReadFailed;
}

uint16_t WriteRegister(const CDeviceObject &d, uint32_t offset, uint32_t value)
{
    return d.WriteRegister32(0, offset, value) ? kOk : kWriteFailed;
}

} // namespace tallix
