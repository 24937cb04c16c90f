/*
 * Turns port and PCI configuration accesses into driver requests on one handle. Configuration
 * calls try the driver's own request first and fall back on Write and Read to the two
 * configuration ports.
 */
#include "port_io.h"

#include <cstring>

#include "driver_requests.h"

namespace tallix {

namespace {
constexpr uint32_t kConfigAddressPort = 0xCF8, kConfigDataPort = 0xCFC;
}

bool CPortIo::Read(uint32_t port, int width, uint32_t &value)
{
    // Any width other than 1 or 2 is handled as 4 bytes.
    uint32_t code = width == 1 ? request::kPortReadByte : width == 2 ? request::kPortReadWord : request::kPortReadDword;
    uint32_t in[2] = {port, 0}, out[2] = {0, 0}, returned = 0;
    // A reply shorter than both slots counts as a failure, and value is left untouched.
    if (!platform::deviceIoControl(m_hFile, code, in, sizeof in, out, sizeof out, &returned) || returned < sizeof out)
        return false;
    // Slot 1 carries the data; 0x1234ABCD read with width 1 gives 0xCD.
    value = width == 1 ? (out[1] & 0xFF) : width == 2 ? (out[1] & 0xFFFF) : out[1];
    return true;
}

bool CPortIo::Write(uint32_t port, int width, uint32_t value)
{
    uint32_t code = width == 1   ? request::kPortWriteByte
                    : width == 2 ? request::kPortWriteWord
                                 : request::kPortWriteDword;
    uint32_t in[2] = {port, value};
    return platform::deviceIoControl(m_hFile, code, in, sizeof in, nullptr, 0, nullptr);
}

// The driver's configuration request first; when the driver refuses it, the
// configuration mechanism's two ports on the same handle.
bool CPortIo::ConfigRead(uint32_t configAddress, uint32_t reg, uint32_t &value)
{
    uint32_t in[3] = {configAddress, reg, 0}, out[3] = {0, 0, 0}, returned = 0;
    if (platform::deviceIoControl(m_hFile, request::kConfigRead, in, sizeof in, out, sizeof out, &returned) &&
        returned >= sizeof out) {
        value = out[2];
        return true;
    }
    // The address must be written before the data port is read, as it selects the register. The
    // sum goes out unchanged, 0x80000800 + 0x10 as 0x80000810, so configAddress must already carry
    // the enable bit.
    return Write(kConfigAddressPort, 4, configAddress + reg) && Read(kConfigDataPort, 4, value);
}

bool CPortIo::ConfigWrite(uint32_t configAddress, uint32_t reg, uint32_t value)
{
    uint32_t in[3] = {configAddress, reg, value}, out[3] = {0, 0, 0}, returned = 0;
    // Unlike ConfigRead, this takes the request's success alone and does not check the reply's
    // length.
    if (platform::deviceIoControl(m_hFile, request::kConfigWrite, in, sizeof in, out, sizeof out, &returned))
        return true;
    return Write(kConfigAddressPort, 4, configAddress + reg) && Write(kConfigDataPort, 4, value);
}

} // namespace tallix
