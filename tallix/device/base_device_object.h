// One driver instance with its resources, and the three ways to reach the
// card: the mapped register window, port I/O and PCI configuration.
#pragma once

#include <cstdint>
#include <vector>

#include "component.h"
#include "device_handle.h"
#include "records.h"

namespace tallix {

class CBaseDeviceObject : public IPeripheralDevice, public CDeviceHandle, public CIrqEventHandle {
  public:
    CBaseDeviceObject(const char *driverObjectName, const char *irqEventName);
    ~CBaseDeviceObject() override;
    void Initialize() override;
    void Release() override;
    // Opens the driver instance and reads its resources.
    bool Open() override;

    // Register window space s at byte offset o.
    bool ReadRegister32(uint8_t space, uint32_t offset, uint32_t &value) const;
    bool WriteRegister32(uint8_t space, uint32_t offset, uint32_t value) const;
    bool ReadRegister16(uint8_t space, uint32_t offset, uint16_t &value) const;
    bool WriteRegister16(uint8_t space, uint32_t offset, uint16_t value) const;
    bool ReadBlock(uint8_t space, uint32_t offset, void *buffer, uint32_t length) const;
    bool WriteBlock(uint8_t space, uint32_t offset, const void *buffer, uint32_t length) const;

    // Port p + offset o; width 1, 2 or 4 bytes.
    bool PortRead(uint32_t port, uint32_t offset, int width, uint32_t &value) const;
    bool PortWrite(uint32_t port, uint32_t offset, int width, uint32_t value) const;
    // The card's own PCI configuration register r.
    bool ConfigRead(uint32_t reg, uint32_t &value) const;
    bool ConfigWrite(uint32_t reg, uint32_t value) const;

    bool IsOpened() const { return m_Opened != 0; }
    uint32_t ConfigAddress() const { return m_ConfigAddress; }
    const std::vector<SBarSpaceInfo> &BarList() const { return m_BarList; }
    const std::vector<SMemorySpaceInfo> &MemorySpaceList() const { return m_MemorySpaceList; }
    const std::vector<SIoSpaceInfo> &IoSpaceList() const { return m_IoSpaceList; }
    const InterruptInfo &GetInterruptInfo() const { return m_InterruptInfo; }
    const InterruptSetup &GetInterruptSetup() const { return m_InterruptSetup; }

  protected:
    // Sends the interrupt set-up request and remembers its values.
    bool SetupInterrupt(uint16_t first, uint16_t second, uint32_t third, uint32_t fourth);

    char m_DriverObjectName[80] = {};
    char m_IrqEventName[80] = {};
    uint32_t m_ConfigAddress = 0;
    uint8_t m_Opened = 0;
    std::vector<SBarSpaceInfo> m_BarList;
    std::vector<SMemorySpaceInfo> m_MemorySpaceList; // the register windows
    std::vector<SIoSpaceInfo> m_IoSpaceList;
    std::vector<SMemorySpaceInfo> m_MemorySpaceList2;
    std::vector<SMemorySpaceInfo> m_MemorySpaceList3;
    InterruptInfo m_InterruptInfo{};
    InterruptSetup m_InterruptSetup{};

  private:
    void QueryBars();
    void QueryIoSpaces();
    void QueryMemorySpaces(uint32_t code, std::vector<SMemorySpaceInfo> &list);
    void QueryInterrupt();
    // The mapped address of o within space s for an access of n bytes, or
    // null when the access is not wholly inside the space.
    uint8_t *WindowAddress(uint8_t space, uint32_t offset, uint32_t length) const;
};

} // namespace tallix
