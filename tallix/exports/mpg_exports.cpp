// Handwheel and jog: not available yet; every call answers as for a card
// that cannot be reached.
#include "frame/library.h"

using namespace tallix;

extern "C" {

uint16_t _TALLIX_set_mpg_enable(uint8_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_enable(uint8_t card_no, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_set_mpg_soft_enable(uint8_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_soft_enable(uint8_t card_no, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_set_mpg_soft_axes(uint8_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_soft_axes(uint8_t card_no, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_counter(uint8_t card_no, int32_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_clear_mpg_counter(uint8_t card_no)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_status(uint8_t card_no, uint32_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_axis_io_state(uint8_t card_no, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_jog_io_state(uint8_t card_no, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_mpg_ratio_io_state(uint8_t card_no, uint16_t *)
{
    return NotAvailable(card_no);
}

} // extern "C"
