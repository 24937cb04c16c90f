// The list of device objects, filled by scanning the driver's instances;
// and the factory that owns the one manager.
#pragma once

#include <cstdint>
#include <vector>

#include "component.h"
#include "device_object.h"

namespace tallix {

class CDeviceManager : public IComponent {
  public:
    // A capacity of 0 means 255.
    explicit CDeviceManager(unsigned capacity);
    ~CDeviceManager() override;
    CDeviceManager(const CDeviceManager &) = delete;
    CDeviceManager &operator=(const CDeviceManager &) = delete;
    void Initialize() override {}
    void Release() override;

    // Finds instances 0..capacity-1; missing ones are skipped.
    bool Scan();
    unsigned GetDeviceCount() const { return static_cast<unsigned>(m_List.size()); }
    CDeviceObject *GetDeviceObject(uint8_t index) const;

  private:
    void AddDevice(const char *driverObjectName, const char *irqEventName);

    uint32_t m_Capacity;
    std::vector<CBaseDeviceObject *> m_List; // owning
};

class CObjectFactory : public IComponent {
  public:
    CObjectFactory() { CObjectFactory::Initialize(); }
    ~CObjectFactory() override { CObjectFactory::Release(); }
    CObjectFactory(const CObjectFactory &) = delete;
    CObjectFactory &operator=(const CObjectFactory &) = delete;
    void Initialize() override {}
    void Release() override { ReleaseDeviceManager(); }

    CDeviceManager *GetDeviceManager() const { return m_Manager; }
    // Returns the existing manager, or makes one.
    CDeviceManager *CreateDeviceManager(unsigned capacity);
    void ReleaseDeviceManager() { FoSafeDeleteObject(m_Manager); }

  private:
    CDeviceManager *m_Manager = nullptr;
};

} // namespace tallix
