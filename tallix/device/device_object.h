// The object made per driver instance: a base device object with its own
// thread that waits on the card's interrupt event.
#pragma once

#include <atomic>
#include <cstdint>

#include "base_device_object.h"
#include "platform/thread.h"

namespace tallix {

class CDeviceObject : public CBaseDeviceObject, public IInterruptServiceThread {
  public:
    CDeviceObject(const char *driverObjectName, const char *irqEventName);
    ~CDeviceObject() override;
    void Initialize() override {}
    void Release() override;
    bool Open() override { return CBaseDeviceObject::Open(); }
    bool StartService(int priority, unsigned char createThread) override;
    void StopService() override;
    bool ServiceOption(unsigned char) override { return false; }

    uint8_t Serial() const { return m_Serial; }
    uint32_t WakeCount() const { return m_WakeCount.load(); }
    bool ServiceRunning() const { return m_Thread.running(); }

    // Device objects alive in this process.
    static int LiveCount();

  private:
    // seen: the event's count of settings when the thread was made.
    void ServiceLoop(uint64_t seen);
    // What the library does per wake-up on this thread: nothing.
    void ServiceHook() {}

    uint8_t m_Serial = 0;
    platform::EventHandle m_Event;
    std::atomic<uint8_t> m_StopFlag{1};
    platform::Thread m_Thread;
    uint32_t m_ThreadId = 0;
    std::atomic<uint32_t> m_WakeCount{0};
};

} // namespace tallix
