// Carries out one port or PCI configuration request on a device's handle.
#pragma once

#include <cstdint>

#include "component.h"
#include "platform/driver_file.h"

namespace tallix {

class CPortIo : public IComponent {
  public:
    explicit CPortIo(platform::FileHandle file) : m_hFile(file) { CPortIo::Initialize(); }
    ~CPortIo() override { CPortIo::Release(); }
    CPortIo(const CPortIo &) = delete;
    CPortIo &operator=(const CPortIo &) = delete;
    void Initialize() override {}
    // The handle belongs to the device object: only forgotten here.
    void Release() override { m_hFile = platform::kInvalidFile; }

    // width 1, 2 or 4 bytes.
    bool Read(uint32_t port, int width, uint32_t &value);
    bool Write(uint32_t port, int width, uint32_t value);
    bool ConfigRead(uint32_t configAddress, uint32_t reg, uint32_t &value);
    bool ConfigWrite(uint32_t configAddress, uint32_t reg, uint32_t value);

  private:
    platform::FileHandle m_hFile;
};

} // namespace tallix
