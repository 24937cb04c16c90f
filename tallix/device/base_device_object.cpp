/*
 * Open gets a driver file handle, fills the resource lists and interrupt record through fixed-size
 * slot requests, then opens the interrupt event and sets m_Opened. Register and block accesses
 * turn a space number and offset into a mapped address through WindowAddress, which serves nothing
 * until Open has finished. Port and configuration accesses go through a short-lived CPortIo on the
 * same file handle. Release undoes this in reverse dependency order: hang-up watch, event, lists,
 * then the file.
 */
#include "base_device_object.h"

#include <cstdio>
#include <cstring>

#include "driver_requests.h"
#include "platform/register_window.h"
#include "port_io.h"

namespace tallix {

namespace {

uint32_t low32(uint64_t v)
{
    return static_cast<uint32_t>(v);
}

// A list request: the reply buffer is zeroed first, so that a short reply
// leaves the rest empty.
bool QueryList(platform::FileHandle file, uint32_t code, uint64_t (&slots)[request::kListSlots])
{
    std::memset(slots, 0, sizeof slots);
    // The returned size is not consulted: slots the driver did not fill read as zero, which gives
    // a zero count or a record that the list queries drop.
    uint32_t returned = 0;
    return platform::deviceIoControl(file, code, nullptr, 0, slots, sizeof slots, &returned);
}

// Slot 0 holds the record count in its low byte, and record r takes slots 1+3r to 3+3r. The clamp
// keeps a larger count from indexing past the slot array.
unsigned ListCount(const uint64_t (&slots)[request::kListSlots])
{
    unsigned n = static_cast<unsigned>(slots[0] & 0xFF);
    return n > request::kMaxListRecords ? request::kMaxListRecords : n;
}

} // namespace

CBaseDeviceObject::CBaseDeviceObject(const char *driverObjectName, const char *irqEventName)
{
    // A null name becomes an empty string, and a name longer than 79 characters is cut to fit with
    // its terminator.
    std::snprintf(m_DriverObjectName, sizeof m_DriverObjectName, "%s", driverObjectName ? driverObjectName : "");
    std::snprintf(m_IrqEventName, sizeof m_IrqEventName, "%s", irqEventName ? irqEventName : "");
    CBaseDeviceObject::Initialize();
}

CBaseDeviceObject::~CBaseDeviceObject()
{
    CBaseDeviceObject::Release();
}

void CBaseDeviceObject::Initialize()
{
    m_InterruptInfo = {};
    m_InterruptSetup = {};
}

void CBaseDeviceObject::Release()
{
    platform::unwatchHangUp(m_hEvent); // before the file it watches is closed
    CIrqEventHandle::Release();
    m_InterruptInfo = {};
    m_InterruptSetup = {};
    m_BarList.clear();
    m_MemorySpaceList.clear();
    m_IoSpaceList.clear();
    m_MemorySpaceList2.clear();
    m_MemorySpaceList3.clear();
    // Closing the file also unmaps the windows: the lists are empty by now.
    CDeviceHandle::Release();
    m_Opened = 0;
}

bool CBaseDeviceObject::Open()
{
    // The queries append to the lists, so running them again on an open device would duplicate
    // every record.
    if (m_Opened)
        return true;
    if (m_hFile == platform::kInvalidFile) {
        m_hFile = platform::openDriverFile(m_DriverObjectName);
        if (m_hFile == platform::kInvalidFile)
            return false;
    }
    // A failing request leaves its list empty; Open goes on.
    QueryBars();
    QueryIoSpaces();
    QueryMemorySpaces(request::kRegisterWindows, m_MemorySpaceList);
    QueryMemorySpaces(request::kSecondMemoryList, m_MemorySpaceList2);
    QueryMemorySpaces(request::kThirdMemoryList, m_MemorySpaceList3);
    // Has to follow QueryBars: ConfigRead refuses while m_ConfigAddress is zero, and the interrupt
    // line and pin would then be recorded as 0.
    QueryInterrupt();
    m_hEvent = platform::openEvent(m_IrqEventName);
    // A driver that dies (a crash, kill -9) leaves the windows mapped with
    // their last contents: its hang-up gives them up, so that they fail
    // rather than pass for the card. The thread waiting on the event sees it.
    platform::watchHangUp(m_hEvent, platform::driverSocket(m_hFile),
                          [file = m_hFile] { platform::giveUpLoggedMemory(file); });
    // Set last, so that window and port accesses are refused while the lists are still being
    // filled.
    m_Opened = 1;
    return true;
}

void CBaseDeviceObject::QueryBars()
{
    uint64_t s[request::kListSlots];
    if (!QueryList(m_hFile, request::kBaseAddressRegisters, s))
        return;
    // Here slot 0 is the configuration address, not a record count; the six registers follow at
    // three slots each, so register 2 has its raw value in slot 7 and its size in slot 8.
    m_ConfigAddress = low32(s[0]);
    uint8_t memory = 0, io = 0;
    for (int k = 0; k < 6; ++k) {
        uint32_t raw = low32(s[1 + 3 * k]), size = low32(s[2 + 3 * k]);
        if (raw == 0) {
            // An unused register still gets an entry, which keeps the index in m_BarList equal to
            // the register number.
            m_BarList.push_back({kBarEmpty, 0, 0, 0});
            continue;
        }
        // Bit 0 of a PCI base address register marks I/O space. Each kind is numbered on its own:
        // memory, empty, I/O, memory gives memory 0, empty, I/O 0, memory 1. A raw 0xE001 is
        // stored as I/O at 0xE000.
        bool isIo = raw & 1;
        m_BarList.push_back({isIo ? kBarIo : kBarMemory, isIo ? io++ : memory++, raw & ~1u, size});
    }
}

void CBaseDeviceObject::QueryIoSpaces()
{
    uint64_t s[request::kListSlots];
    if (!QueryList(m_hFile, request::kIoSpaces, s))
        return;
    for (unsigned r = 0, n = ListCount(s); r < n; ++r) {
        SIoSpaceInfo io{s[1 + 3 * r], low32(s[2 + 3 * r]), low32(s[3 + 3 * r])};
        if (io.busAddress && io.portBase && io.length)
            m_IoSpaceList.push_back(io);
    }
}

void CBaseDeviceObject::QueryMemorySpaces(uint32_t code, std::vector<SMemorySpaceInfo> &list)
{
    uint64_t s[request::kListSlots];
    if (!QueryList(m_hFile, code, s))
        return;
    for (unsigned r = 0, n = ListCount(s); r < n; ++r) {
        // The last two slots are taken in swapped order: the mapped address from the third slot in
        // full 64 bits, the length from the second cut to 32.
        SMemorySpaceInfo m{s[1 + 3 * r], s[3 + 3 * r], low32(s[2 + 3 * r])};
        // Incomplete records are skipped and later ones move up, so a space number is an index
        // into the kept records: if record 0 has no mapping, record 1 becomes space 0.
        if (m.physicalAddress && m.mappedAddress && m.length)
            list.push_back(m);
    }
}

void CBaseDeviceObject::QueryInterrupt()
{
    uint64_t s[request::kListSlots];
    if (!QueryList(m_hFile, request::kInterruptInformation, s))
        return;
    uint32_t mode = s[2] & 0xFF, flag = s[3] & 0xFF, level = s[0] & 0xFF;
    if (mode == 0)
        return;
    uint32_t pcr = 0;
    // PCI register 0x3C carries the interrupt line in its low byte and the pin in the next; when
    // it can't be read, both count as 0.
    if (!ConfigRead(0x3C, pcr))
        pcr = 0;
    uint32_t line = pcr & 0xFF, pin = pcr >> 8 & 0xFF;
    m_InterruptInfo.word1 = (mode & 7) | (flag & 1) << 3 | level << 8 | line << 16 | pin << 24;
    m_InterruptInfo.word2 = low32(s[1]);
}

bool CBaseDeviceObject::SetupInterrupt(uint16_t first, uint16_t second, uint32_t third, uint32_t fourth)
{
    if (first == 0)
        return true; // nothing to set up
    // Stored before the request is sent, so GetInterruptSetup shows these values even when the
    // driver refuses them.
    m_InterruptSetup = {first, second, third, fourth};
    uint64_t in[request::kListSlots] = {first, second, third, fourth};
    return platform::deviceIoControl(m_hFile, request::kInterruptSetup, in, sizeof in, nullptr, 0, nullptr);
}

uint8_t *CBaseDeviceObject::WindowAddress(uint8_t space, uint32_t offset, uint32_t length) const
{
    if (!m_Opened || space >= m_MemorySpaceList.size())
        return nullptr;
    // In a space of 0x1000 bytes, a 4-byte access at 0xFFC fits and one at 0xFFD does not. Offset
    // 0xFFFFFFFC plus 4 would wrap to 0 in 32 bits and pass.
    const SMemorySpaceInfo &m = m_MemorySpaceList[space];
    // The whole access inside the space, in 64 bits so that nothing wraps.
    if (uint64_t(offset) + length > m.length)
        return nullptr;
    return reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(m.mappedAddress)) + offset;
}

bool CBaseDeviceObject::ReadRegister32(uint8_t space, uint32_t offset, uint32_t &value) const
{
    // A misaligned offset is refused before the window is looked up: 6 fails here but is valid for
    // the 16-bit accesses. The load can fail too, so value counts only when true is returned.
    uint8_t *p = offset % 4 ? nullptr : WindowAddress(space, offset, 4);
    if (!p)
        return false;
    return platform::loadU32(p, value);
}

bool CBaseDeviceObject::WriteRegister32(uint8_t space, uint32_t offset, uint32_t value) const
{
    uint8_t *p = offset % 4 ? nullptr : WindowAddress(space, offset, 4);
    if (!p)
        return false;
    return platform::storeU32(p, value);
}

bool CBaseDeviceObject::ReadRegister16(uint8_t space, uint32_t offset, uint16_t &value) const
{
    uint8_t *p = offset % 2 ? nullptr : WindowAddress(space, offset, 2);
    if (!p)
        return false;
    return platform::loadU16(p, value);
}

bool CBaseDeviceObject::WriteRegister16(uint8_t space, uint32_t offset, uint16_t value) const
{
    uint8_t *p = offset % 2 ? nullptr : WindowAddress(space, offset, 2);
    if (!p)
        return false;
    return platform::storeU16(p, value);
}

bool CBaseDeviceObject::ReadBlock(uint8_t space, uint32_t offset, void *buffer, uint32_t length) const
{
    // Blocks have no alignment rule, but a null buffer or a zero length returns false rather than
    // succeeding as an empty copy.
    uint8_t *p = buffer && length ? WindowAddress(space, offset, length) : nullptr;
    if (!p)
        return false;
    return platform::loadBlock(buffer, p, length);
}

bool CBaseDeviceObject::WriteBlock(uint8_t space, uint32_t offset, const void *buffer, uint32_t length) const
{
    uint8_t *p = buffer && length ? WindowAddress(space, offset, length) : nullptr;
    if (!p)
        return false;
    return platform::storeBlock(p, buffer, length);
}

bool CBaseDeviceObject::PortRead(uint32_t port, uint32_t offset, int width, uint32_t &value) const
{
    // The port is an absolute base, not an index into m_IoSpaceList as space is for the windows; 0
    // stands for no port.
    if (!m_Opened || port == 0 || m_hFile == platform::kInvalidFile)
        return false;
    CPortIo io(m_hFile);
    return io.Read(port + offset, width, value);
}

bool CBaseDeviceObject::PortWrite(uint32_t port, uint32_t offset, int width, uint32_t value) const
{
    if (!m_Opened || port == 0 || m_hFile == platform::kInvalidFile)
        return false;
    CPortIo io(m_hFile);
    return io.Write(port + offset, width, value);
}

// A conventional function's configuration space is 256 bytes: a larger
// offset would reach, through ports 0xCF8/0xCFC, another function's space.
bool CBaseDeviceObject::ConfigRead(uint32_t reg, uint32_t &value) const
{
    // m_Opened is not tested, because QueryInterrupt reads through here before Open has set it.
    // The last register accepted is 0xFC, whose four bytes end at 0xFF.
    if (m_ConfigAddress == 0 || reg % 4 || reg > 0xFC)
        return false;
    CPortIo io(m_hFile);
    return io.ConfigRead(m_ConfigAddress, reg, value);
}

bool CBaseDeviceObject::ConfigWrite(uint32_t reg, uint32_t value) const
{
    // A write replaces all four bytes of the register, so a caller changing one field has to merge
    // it with the value ConfigRead gives.
    if (m_ConfigAddress == 0 || reg % 4 || reg > 0xFC)
        return false;
    CPortIo io(m_hFile);
    return io.ConfigWrite(m_ConfigAddress, reg, value);
}

} // namespace tallix
