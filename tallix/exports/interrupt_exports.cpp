// Trigger interrupts: enable mask, edge factors, status and the callback.
#include "frame/library.h"

using namespace tallix;

namespace {

// Reads the four trigger registers and gathers one field of each into a word.
uint16_t Gather(uint8_t cardNo, uint16_t *out, unsigned shift, uint32_t mask, unsigned step)
{
    // Input ch lands at bit step * ch of the word. With shift 28, mask 3 and step 4, fields 1, 2,
    // 0, 1 for inputs 0 to 3 give 0x1021. The caller's word is written only after all four reads
    // succeed.
    return WithCard(cardNo, out != nullptr, [&](const CDeviceObject &d) -> uint16_t {
        uint16_t word = 0;
        for (unsigned ch = 0; ch < 4; ++ch) {
            uint32_t v = 0;
            if (uint16_t rc = ReadRegister(d, reg::Trigger(ch), v))
                return rc;
            word |= static_cast<uint16_t>(((v >> shift) & mask) << (step * ch));
        }
        *out = word;
        return kOk;
    });
}

} // namespace

extern "C" {

uint16_t _TALLIX_int_control(uint8_t card_no, uint16_t enable_mask)
{
    return WithCard(card_no, [&](const CDeviceObject &d) -> uint16_t {
        for (unsigned ch = 0; ch < 4; ++ch) {
            uint32_t v = 0;
            if (uint16_t rc = ReadRegister(d, reg::Trigger(ch), v))
                return rc;
            // Each input follows its own mask bit, so 0x0002 enables input 1 and disables 0, 2 and
            // 3. Mask bits above 3 are ignored. A failure part way leaves the earlier inputs
            // changed.
            v = (enable_mask >> ch & 1) ? v | reg::kIntEnable : v & ~reg::kIntEnable;
            if (uint16_t rc = WriteRegister(d, reg::Trigger(ch), v | reg::kIntStatusKept))
                return rc;
        }
        return kOk;
    });
}

uint16_t _TALLIX_get_int_io_control(uint8_t card_no, uint16_t *enable_mask)
{
    return Gather(card_no, enable_mask, 31, 1, 1);
}

uint16_t _TALLIX_set_int_factor(uint8_t card_no, uint16_t factor)
{
    return WithCard(card_no, [&](const CDeviceObject &d) -> uint16_t {
        for (unsigned ch = 0; ch < 4; ++ch) {
            // Each input has four bits of factor, of which the low two count: 0x0020 gives input 1
            // factor 2 and the others 0.
            uint32_t f = factor >> (4 * ch) & 3, v = 0;
            if (f == 3)
                return kOutOfRange; // the inputs before ch keep their new factor
            if (uint16_t rc = ReadRegister(d, reg::Trigger(ch), v))
                return rc;
            // The old factor in bits 29..28 is cleared first, or the OR would mix it with the new
            // one.
            if (uint16_t rc = WriteRegister(d, reg::Trigger(ch), (v & ~(3u << 28)) | f << 28 | reg::kIntStatusKept))
                return rc;
        }
        return kOk;
    });
}

uint16_t _TALLIX_get_int_factor(uint8_t card_no, uint16_t *factor)
{
    return Gather(card_no, factor, 28, 3, 4);
}

uint16_t _TALLIX_get_int_status(uint8_t card_no, uint16_t *status)
{
    return Gather(card_no, status, 30, 1, 1);
}

uint16_t _TALLIX_link_interrupt(uint8_t card_no, TALLIX_InterruptCallback callback)
{
    // Stores the callback in the record of the card's device index, so linking the same card again
    // replaces it. No register is touched; enabling an input is left to _TALLIX_int_control.
    return WithCard(card_no, [&](const CDeviceObject &) -> uint16_t {
        Library &lib = library();
        uint8_t index = lib.CardIndexMap[card_no];
        CardServiceRecord &r = lib.ServiceRecords[index];
        r.deviceIndex = index;
        r.cardNo = card_no;
        r.linked = 1;
        r.callback = callback;
        return kOk;
    });
}

} // extern "C"
