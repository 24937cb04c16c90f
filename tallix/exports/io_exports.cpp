// Digital inputs and outputs. The output error handle belongs to the frame
// (open and close use it); the rest of the family answers 3 for now.
#include "frame/library.h"

using namespace tallix;

extern "C" {

uint16_t _TALLIX_set_output_error_handle(uint8_t card_no, uint16_t flag)
{
    return WithLibrary(card_no, [&](Library &lib) -> uint16_t {
        if (flag == 0 || flag == 1)
            lib.OutputErrorHandle[card_no] = flag;
        return kOk;
    });
}

uint16_t _TALLIX_get_output_error_handle(uint8_t card_no, uint16_t *flag)
{
    return WithLibrary(card_no, [&](Library &lib) -> uint16_t {
        if (!flag)
            return kOutOfRange;
        *flag = lib.OutputErrorHandle[card_no];
        return kOk;
    });
}

uint16_t _TALLIX_set_output(uint8_t card_no, uint16_t, uint8_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_output(uint8_t card_no, uint16_t, uint8_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_input(uint8_t card_no, uint16_t, uint8_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_set_single_output(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_single_output(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_single_input(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_input_trigger_count(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_reset_input_trigger_count(uint8_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}

} // extern "C"
