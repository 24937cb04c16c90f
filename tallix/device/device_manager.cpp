/*
 * Builds the device list by trying each instance number in turn and keeping the objects that open.
 * A scan first deletes the previous objects, so pointers handed out earlier by GetDeviceObject do
 * not outlive it.
 */
#include "device_manager.h"

#include <cstdio>
#include <new>

namespace tallix {

// 0 and anything above 255 become 255, so 300 gives 255. The highest list index is then 254, which
// fits GetDeviceObject's uint8_t.
CDeviceManager::CDeviceManager(unsigned capacity) : m_Capacity(capacity == 0 || capacity > 255 ? 255 : capacity)
{
    CDeviceManager::Initialize();
}

CDeviceManager::~CDeviceManager()
{
    CDeviceManager::Release();
}

void CDeviceManager::Release()
{
    for (CBaseDeviceObject *&d : m_List)
        FoSafeDeleteObject(d);
    m_List.clear();
}

bool CDeviceManager::Scan()
{
    Release();
    for (unsigned i = 0; i < m_Capacity; ++i) {
        char driverObjectName[80], irqEventName[80];
        std::snprintf(driverObjectName, sizeof driverObjectName, "%s%d", "\\\\.\\TALLIXW", static_cast<int>(i));
        std::snprintf(irqEventName, sizeof irqEventName, "%s%dE0", "Global\\TALLIXWEvt", static_cast<int>(i));
        AddDevice(driverObjectName, irqEventName);
    }
    return true;
}

void CDeviceManager::AddDevice(const char *driverObjectName, const char *irqEventName)
{
    if (m_List.size() >= m_Capacity || !*driverObjectName)
        return;
    auto *d = new (std::nothrow) CDeviceObject(driverObjectName, irqEventName);
    if (!d)
        return;
    if (!d->Open()) {
        delete d;
        return;
    }
    // Listed before its service starts, and it stays listed even when StartService fails.
    m_List.push_back(d);
    (void)d->StartService(2, 1);
}

// index is the position in the list, not the instance number: if instance 0 is missing and 1
// opens, index 0 gives instance 1.
CDeviceObject *CDeviceManager::GetDeviceObject(uint8_t index) const
{
    if (index >= m_List.size())
        return nullptr;
    return dynamic_cast<CDeviceObject *>(m_List[index]);
}

CDeviceManager *CObjectFactory::CreateDeviceManager(unsigned capacity)
{
    if (!m_Manager)
        m_Manager = new (std::nothrow) CDeviceManager(capacity);
    return m_Manager;
}

} // namespace tallix
