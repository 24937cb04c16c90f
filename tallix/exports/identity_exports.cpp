// Card numbers, hardware id, FPGA versions, and the library's own path and
// version.
#include <cstring>
#include <string>

#include "frame/library.h"
#include "platform/module_path.h"

using namespace tallix;

namespace {

constexpr const char *kVersion = "1.86.18.1122";

// Reads register offset and hands back bits shift.. of width mask.
uint16_t IdentityField(uint8_t cardNo, uint32_t offset, unsigned shift, uint32_t mask, uint16_t *out)
{
    return WithCard(cardNo, out != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, offset, v))
            return rc;
        *out = static_cast<uint16_t>(v >> shift & mask);
        return kOk;
    });
}

// Copies text cut to fit with its terminating zero; the number of
// characters copied, 0 when nothing fits.
uint32_t CopyText(const std::string &text, char *buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace

extern "C" {

// Takes a device index, not a card number: no CardIndexMap.
uint16_t _TALLIX_get_card_no(uint8_t device_index, uint16_t *card_no)
{
    if (device_index < kMaxCards && !card_no)
        return kOutOfRange;
    return WithLibrary(device_index, [&](Library &) -> uint16_t {
        CDeviceObject *d = DeviceAt(device_index);
        if (!d)
            return kNoDevice;
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(*d, reg::kIdentity, v))
            return rc;
        *card_no = static_cast<uint16_t>(v >> 28);
        return kOk;
    });
}

uint16_t _TALLIX_get_hardware_id(uint8_t card_no, uint16_t *hardware_id)
{
    return IdentityField(card_no, reg::kIdentity, 0, 0xFFFF, hardware_id);
}

uint16_t _TALLIX_get_fpga_version(uint8_t card_no, uint16_t *version)
{
    return IdentityField(card_no, reg::kIdentity, 20, 0xFF, version);
}

uint16_t _TALLIX_get_fpga_test_version(uint8_t card_no, uint16_t *version)
{
    return IdentityField(card_no, reg::kTestVersion, 0, 0xFF, version);
}

uint16_t _TALLIX_get_DLL_path(char *buffer, uint32_t buffer_size, uint32_t *length)
{
    if (!length)
        return kOutOfRange;
    std::string path;
    uint32_t n = platform::ownModulePath(path) ? CopyText(path, buffer, buffer_size) : 0;
    *length = n;
    return n ? kOk : kNoModuleInfo;
}

// The version is built into the library (an ELF file has no version
// resource); it is reported only when the library's own file is found.
uint16_t _TALLIX_get_DLL_version(char *buffer, uint32_t buffer_size, uint32_t *length)
{
    if (!length)
        return kOutOfRange;
    std::string path;
    uint32_t n = platform::ownModulePath(path) ? CopyText(kVersion, buffer, buffer_size) : 0;
    *length = n;
    return n ? kOk : kNoModuleInfo;
}

} // extern "C"
