// Counters, pulse outputs, PWM and watchdog: not available yet; every call
// answers as for a card that cannot be reached.
#include "frame/library.h"

using namespace tallix;

extern "C" {

uint16_t _TALLIX_Set_Counter_Mode(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Counter_Mode(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Counter_Value(uint8_t card_no, uint16_t, uint32_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Reset_Counter_Value(uint16_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Overflow_Times(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Underflow_Times(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Reset_Counter_Trigger_Times(uint16_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_Output_Mode(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Output_Mode(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_Output_Enable(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Output_Enable(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_Output_Pulse_Width(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Output_Pulse_Width(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_Output_Pulse_Inverse(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_Output_Pulse_Inverse(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_PWM_Enable(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_PWM_Enable(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_PWM_Frequency(uint8_t card_no, uint16_t, uint32_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_PWM_Frequency(uint8_t card_no, uint16_t, uint32_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Set_PWM_Duty_Value(uint8_t card_no, uint16_t, uint32_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_Get_PWM_Duty_Value(uint8_t card_no, uint16_t, uint32_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_set_watchdog_Enable(uint8_t card_no, uint16_t, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_watchdog_Enable(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_set_watchdog_Time(uint8_t card_no, uint16_t, uint32_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_watchdog_Time(uint8_t card_no, uint16_t, uint32_t *)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_set_watchdog_clear(uint8_t card_no, uint16_t)
{
    return NotAvailable(card_no);
}
uint16_t _TALLIX_get_watchdog_status(uint8_t card_no, uint16_t, uint16_t *)
{
    return NotAvailable(card_no);
}

} // extern "C"
