#include "device_object.h"

namespace tallix {

namespace {
std::atomic<int> liveObjects{0};
}

int CDeviceObject::LiveCount()
{
    return liveObjects.load();
}

CDeviceObject::CDeviceObject(const char *driverObjectName, const char *irqEventName)
    : CBaseDeviceObject(driverObjectName, irqEventName)
{
    m_Serial = static_cast<uint8_t>(++liveObjects);
    CDeviceObject::Initialize();
}

CDeviceObject::~CDeviceObject()
{
    CDeviceObject::Release();
    --liveObjects;
}

void CDeviceObject::Release()
{
    StopService();
}

bool CDeviceObject::StartService(int priority, unsigned char createThread)
{
    if (!m_Opened)
        return false;
    if (!SetupInterrupt(1, 0, 0x00040008, 1))
        return false;
    m_Event = m_hEvent;
    if (!m_Event)
        return false;
    if (!createThread || m_Thread.running())
        return true;
    // Cleared before the thread exists, so that a stop that comes before the
    // thread's first wait is never overlooked.
    m_StopFlag = 0;
    m_WakeCount = 0;
    uint64_t seen = platform::eventSettings(m_Event);
    if (!m_Thread.start([this, seen] { ServiceLoop(seen); }, priority)) {
        m_StopFlag = 1;
        return false;
    }
    m_ThreadId = m_Thread.id();
    return true;
}

void CDeviceObject::ServiceLoop(uint64_t seen)
{
    if (!m_Event)
        return;
    for (;;) {
        seen = platform::waitEvent(m_Event, seen);
        platform::resetEvent(m_Event);
        ServiceHook();
        if (m_StopFlag.load())
            return;
        ++m_WakeCount;
    }
}

// Waits for the thread's end: it only waits on the event, so the signal
// ends it at once.
void CDeviceObject::StopService()
{
    if (!m_Thread.running())
        return;
    m_StopFlag = 1;
    platform::setEvent(m_Event);
    m_Thread.join();
    m_ThreadId = 0;
}

} // namespace tallix
