// Raw access: ports, PCI configuration registers and the mapped memory spaces.
#include "frame/library.h"

using namespace tallix;

namespace {

// The type of the caller's pointer fixes the access width: sizeof(T) is 1, 2 or 4. A null pointer
// is refused with kOutOfRange before the device is looked up.
template <class T> uint16_t PortRead(uint16_t cardNo, uint16_t port, uint32_t offset, T *value)
{
    return WithCard(cardNo, value != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        // The device delivers into a 32-bit local, so the caller's variable is written only after
        // a successful read, and only in its own width.
        uint32_t v = 0;
        if (!d.PortRead(port, offset, sizeof(T), v))
            return kPortReadFailed;
        *value = static_cast<T>(v);
        return kOk;
    });
}

// The value arrives here already widened to 32 bits, so its original width is lost and each export
// has to pass it in bytes.
uint16_t PortWrite(uint16_t cardNo, uint16_t port, uint32_t offset, int width, uint32_t value)
{
    return WithCard(cardNo, [&](const CDeviceObject &d) -> uint16_t {
        return d.PortWrite(port, offset, width, value) ? kOk : kPortWriteFailed;
    });
}

} // namespace

extern "C" {

// The pointer type selects the template instance, so changing the parameter's type would also
// change the width of the port access.
uint16_t _TALLIX_port_io_read_byte(uint16_t card_no, uint16_t port, uint32_t offset, uint8_t *value)
{
    return PortRead(card_no, port, offset, value);
}

uint16_t _TALLIX_port_io_read_word(uint16_t card_no, uint16_t port, uint32_t offset, uint16_t *value)
{
    return PortRead(card_no, port, offset, value);
}

uint16_t _TALLIX_port_io_read_dword(uint16_t card_no, uint16_t port, uint32_t offset, uint32_t *value)
{
    return PortRead(card_no, port, offset, value);
}

// The literal width must agree with the type of value; nothing checks the two against each other.
uint16_t _TALLIX_port_io_write_byte(uint16_t card_no, uint16_t port, uint32_t offset, uint8_t value)
{
    return PortWrite(card_no, port, offset, 1, value);
}

uint16_t _TALLIX_port_io_write_word(uint16_t card_no, uint16_t port, uint32_t offset, uint16_t value)
{
    return PortWrite(card_no, port, offset, 2, value);
}

uint16_t _TALLIX_port_io_write_dword(uint16_t card_no, uint16_t port, uint32_t offset, uint32_t value)
{
    return PortWrite(card_no, port, offset, 4, value);
}

uint16_t _TALLIX_pcr_read(uint16_t card_no, uint32_t reg, uint32_t *value)
{
    return WithCard(card_no, value != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        // Configuration accesses share the port status codes, 4 for a failed read and 5 for a
        // failed write, not the 6 and 7 of the memory calls. The caller's variable is handed
        // straight to the device, without the local that PortRead uses.
        return d.ConfigRead(reg, *value) ? kOk : kPortReadFailed;
    });
}

uint16_t _TALLIX_pcr_write(uint16_t card_no, uint32_t reg, uint32_t value)
{
    return WithCard(card_no, [&](const CDeviceObject &d) -> uint16_t {
        return d.ConfigWrite(reg, value) ? kOk : kPortWriteFailed;
    });
}

// The library lock is held for the whole block, so a long transfer keeps other exports and the
// handling of interrupts waiting. A null buffer is refused even when length is 0.
uint16_t _TALLIX_memory_read_data(uint16_t card_no, uint8_t space, uint32_t offset, uint8_t *buffer, uint32_t length)
{
    return WithCard(card_no, buffer != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        return d.ReadBlock(space, offset, buffer, length) ? kOk : kReadFailed;
    });
}

uint16_t _TALLIX_memory_write_data(uint16_t card_no, uint8_t space, uint32_t offset, const uint8_t *buffer,
                                   uint32_t length)
{
    return WithCard(card_no, buffer != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        // Space 0 is where ReadRegister and WriteRegister work, so a write there can change the
        // same registers as the other exports. Values the library remembers, such as the PWM duty,
        // do not follow.
        return d.WriteBlock(space, offset, buffer, length) ? kOk : kWriteFailed;
    });
}

uint16_t _TALLIX_memory_read_word(uint16_t card_no, uint8_t space, uint32_t offset, uint16_t *value)
{
    return WithCard(card_no, value != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        // This is a 16-bit access to the device, not a 32-bit read cut down afterwards.
        return d.ReadRegister16(space, offset, *value) ? kOk : kReadFailed;
    });
}

uint16_t _TALLIX_memory_write_word(uint16_t card_no, uint8_t space, uint32_t offset, uint16_t value)
{
    return WithCard(card_no, [&](const CDeviceObject &d) -> uint16_t {
        return d.WriteRegister16(space, offset, value) ? kOk : kWriteFailed;
    });
}

// The card number is eight bits wide here and sixteen in the word calls; WithCard takes both as
// unsigned and applies the same range check.
uint16_t _TALLIX_memory_read_dword(uint8_t card_no, uint8_t space, uint32_t offset, uint32_t *value)
{
    return WithCard(card_no, value != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        return d.ReadRegister32(space, offset, *value) ? kOk : kReadFailed;
    });
}

uint16_t _TALLIX_memory_write_dword(uint8_t card_no, uint8_t space, uint32_t offset, uint32_t value)
{
    return WithCard(card_no, [&](const CDeviceObject &d) -> uint16_t {
        // With space 0 this does the same as WriteRegister, including the status returned on
        // failure.
        return d.WriteRegister32(space, offset, value) ? kOk : kWriteFailed;
    });
}

} // extern "C"
