// Owns a driver instance's file handle and its interrupt event.
#pragma once

#include "component.h"
#include "platform/driver_file.h"
#include "platform/event.h"

namespace tallix {

// Closes its file handle on release. The constructor and destructor name their own class in the
// call, since virtual dispatch there would not reach a derived override. Copying is deleted
// because two copies would close one handle twice.
class CDeviceHandle : public virtual IComponent {
  public:
    CDeviceHandle() { CDeviceHandle::Initialize(); }
    ~CDeviceHandle() override { CDeviceHandle::Release(); }
    CDeviceHandle(const CDeviceHandle &) = delete;
    CDeviceHandle &operator=(const CDeviceHandle &) = delete;
    void Initialize() override {}
    void Release() override
    {
        platform::closeDriverFile(m_hFile);
        // Forgets the closed handle, so an explicit Release followed by the destructor does not
        // pass the old value to closeDriverFile again.
        m_hFile = platform::kInvalidFile;
    }
    platform::FileHandle FileHandle() const { return m_hFile; }

  protected:
    platform::FileHandle m_hFile = platform::kInvalidFile;
};

class CIrqEventHandle : public virtual IComponent {
  public:
    CIrqEventHandle() { CIrqEventHandle::Initialize(); }
    ~CIrqEventHandle() override { CIrqEventHandle::Release(); }
    CIrqEventHandle(const CIrqEventHandle &) = delete;
    CIrqEventHandle &operator=(const CIrqEventHandle &) = delete;
    void Initialize() override {}
    void Release() override { m_hEvent.reset(); }
    const platform::EventHandle &EventHandle() const { return m_hEvent; }

  protected:
    platform::EventHandle m_hEvent;
};

} // namespace tallix
