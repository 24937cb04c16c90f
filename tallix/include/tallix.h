/* TALLIX: access to up to 16 J904 digital-I/O cards through their driver.
 *
 * Every export but _TALLIX_close returns a 16-bit status, 0 = success:
 *   1 open failed, 2 card number (or device index) 16 or more, 3 no such
 *   device or the library is not open, 4 port or PCI configuration read
 *   failed, 5 port or PCI configuration write failed, 6 register read failed,
 *   7 register write failed, 14 argument out of range (a null out pointer
 *   included), 15 the library's path or version cannot be obtained.
 * Call _TALLIX_open_card once, learn the card numbers with _TALLIX_get_card_no
 * for device index 0..count-1, address the cards by card number, and call
 * _TALLIX_close before the end. One process at a time may use the library.
 */
#ifndef TALLIX_H
#define TALLIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
/* Exports a function from the shared library even when the build hides symbols by default, as
   -fvisibility=hidden does. A declaration without it would then be out of reach for callers that
   link to the library or look the name up. */
#define TALLIX_API __attribute__((visibility("default")))
#else
#define TALLIX_API
#endif

/* Called on the card's service thread with the card number while the
 * library lock is held; it may call any export. */
typedef void (*TALLIX_InterruptCallback)(uint32_t card_no);

/* Lifecycle */
TALLIX_API uint16_t _TALLIX_open_card(uint8_t *card_count);
/* The one export without a status, so the caller learns nothing of how the close went. Afterwards
   the library is not open, the state that status 3 stands for. */
TALLIX_API void _TALLIX_close(void);

/* Digital inputs and outputs */
TALLIX_API uint16_t _TALLIX_set_output(uint8_t card_no, uint16_t port, uint8_t value);
/* Like the other getters, it returns the status and hands the result over through the pointer, so
   test for 0 before using *value. A null pointer gets status 14. */
TALLIX_API uint16_t _TALLIX_get_output(uint8_t card_no, uint16_t port, uint8_t *value);
TALLIX_API uint16_t _TALLIX_get_input(uint8_t card_no, uint16_t port, uint8_t *value);
TALLIX_API uint16_t _TALLIX_set_single_output(uint8_t card_no, uint16_t point, uint16_t value);
/* The result is 16 bits wide even for a single point, while that of _TALLIX_get_output is 8. Pass
   the address of a real uint16_t: behind a cast pointer to one byte, the neighbouring byte would
   be at stake. */
TALLIX_API uint16_t _TALLIX_get_single_output(uint8_t card_no, uint16_t point, uint16_t *value);
TALLIX_API uint16_t _TALLIX_get_single_input(uint8_t card_no, uint16_t point, uint16_t *value);
TALLIX_API uint16_t _TALLIX_set_output_error_handle(uint8_t card_no, uint16_t flag);
TALLIX_API uint16_t _TALLIX_get_output_error_handle(uint8_t card_no, uint16_t *flag);
TALLIX_API uint16_t _TALLIX_get_input_trigger_count(uint8_t card_no, uint16_t channel, uint16_t *count);
/* Reading and resetting are separate calls, so a trigger that arrives between them is not in the
   count read before. */
TALLIX_API uint16_t _TALLIX_reset_input_trigger_count(uint8_t card_no, uint16_t channel);

/* Handwheel and jog */
TALLIX_API uint16_t _TALLIX_set_mpg_enable(uint8_t card_no, uint16_t enable);
TALLIX_API uint16_t _TALLIX_get_mpg_enable(uint8_t card_no, uint16_t *enable);
TALLIX_API uint16_t _TALLIX_set_mpg_soft_enable(uint8_t card_no, uint16_t enable);
TALLIX_API uint16_t _TALLIX_get_mpg_soft_enable(uint8_t card_no, uint16_t *enable);
TALLIX_API uint16_t _TALLIX_set_mpg_soft_axes(uint8_t card_no, uint16_t axes);
TALLIX_API uint16_t _TALLIX_get_mpg_soft_axes(uint8_t card_no, uint16_t *axes);
/* Signed, unlike the value of _TALLIX_Get_Counter_Value: the 32 bits 0xFFFFFFFF are -1 here and
   4294967295 there. */
TALLIX_API uint16_t _TALLIX_get_mpg_counter(uint8_t card_no, int32_t *counter);
TALLIX_API uint16_t _TALLIX_clear_mpg_counter(uint8_t card_no);
TALLIX_API uint16_t _TALLIX_get_mpg_status(uint8_t card_no, uint32_t *status);
TALLIX_API uint16_t _TALLIX_get_mpg_axis_io_state(uint8_t card_no, uint16_t *state);
TALLIX_API uint16_t _TALLIX_get_jog_io_state(uint8_t card_no, uint16_t *state);
TALLIX_API uint16_t _TALLIX_get_mpg_ratio_io_state(uint8_t card_no, uint16_t *state);

/* Counters and pulse outputs */
TALLIX_API uint16_t _TALLIX_Set_Counter_Mode(uint8_t card_no, uint16_t channel, uint16_t mode);
TALLIX_API uint16_t _TALLIX_Get_Counter_Mode(uint8_t card_no, uint16_t channel, uint16_t *mode);
TALLIX_API uint16_t _TALLIX_Get_Counter_Value(uint8_t card_no, uint16_t channel, uint32_t *value);
/* card_no is 16 bits wide here but 8 in _TALLIX_Get_Counter_Value. The number 259 arrives here as
   259, which is over the limit and gets status 2; there it is cut to 3 at the call and addresses
   card 3. */
TALLIX_API uint16_t _TALLIX_Reset_Counter_Value(uint16_t card_no, uint16_t channel);
TALLIX_API uint16_t _TALLIX_Get_Overflow_Times(uint8_t card_no, uint16_t channel, uint16_t *times);
/* Value, overflows and underflows come from three separate calls, so counting that goes on between
   them can leave the three out of step. */
TALLIX_API uint16_t _TALLIX_Get_Underflow_Times(uint8_t card_no, uint16_t channel, uint16_t *times);
TALLIX_API uint16_t _TALLIX_Reset_Counter_Trigger_Times(uint16_t card_no, uint16_t channel);
TALLIX_API uint16_t _TALLIX_Set_Output_Mode(uint8_t card_no, uint16_t channel, uint16_t mode);
TALLIX_API uint16_t _TALLIX_Get_Output_Mode(uint8_t card_no, uint16_t channel, uint16_t *mode);
TALLIX_API uint16_t _TALLIX_Set_Output_Enable(uint8_t card_no, uint16_t channel, uint16_t enable);
TALLIX_API uint16_t _TALLIX_Get_Output_Enable(uint8_t card_no, uint16_t channel, uint16_t *enable);
TALLIX_API uint16_t _TALLIX_Set_Output_Pulse_Width(uint8_t card_no, uint16_t channel, uint16_t width);
TALLIX_API uint16_t _TALLIX_Get_Output_Pulse_Width(uint8_t card_no, uint16_t channel, uint16_t *width);
TALLIX_API uint16_t _TALLIX_Set_Output_Pulse_Inverse(uint8_t card_no, uint16_t channel, uint16_t inverse);
TALLIX_API uint16_t _TALLIX_Get_Output_Pulse_Inverse(uint8_t card_no, uint16_t channel, uint16_t *inverse);

/* PWM and watchdog */
TALLIX_API uint16_t _TALLIX_Set_PWM_Enable(uint8_t card_no, uint16_t channel, uint16_t enable);
TALLIX_API uint16_t _TALLIX_Get_PWM_Enable(uint8_t card_no, uint16_t channel, uint16_t *enable);
TALLIX_API uint16_t _TALLIX_Set_PWM_Frequency(uint8_t card_no, uint16_t channel, uint32_t frequency);
TALLIX_API uint16_t _TALLIX_Get_PWM_Frequency(uint8_t card_no, uint16_t channel, uint32_t *frequency);
/* Frequency and duty are set by separate calls, so changing both passes through a moment when only
   one is new; if the second call fails, that mix can stay. */
TALLIX_API uint16_t _TALLIX_Set_PWM_Duty_Value(uint8_t card_no, uint16_t channel, uint32_t duty);
TALLIX_API uint16_t _TALLIX_Get_PWM_Duty_Value(uint8_t card_no, uint16_t channel, uint32_t *duty);
TALLIX_API uint16_t _TALLIX_set_watchdog_Enable(uint8_t card_no, uint16_t channel, uint16_t enable);
TALLIX_API uint16_t _TALLIX_get_watchdog_Enable(uint8_t card_no, uint16_t channel, uint16_t *enable);
TALLIX_API uint16_t _TALLIX_set_watchdog_Time(uint8_t card_no, uint16_t channel, uint32_t time);
TALLIX_API uint16_t _TALLIX_get_watchdog_Time(uint8_t card_no, uint16_t channel, uint32_t *time);
TALLIX_API uint16_t _TALLIX_set_watchdog_clear(uint8_t card_no, uint16_t channel);
TALLIX_API uint16_t _TALLIX_get_watchdog_status(uint8_t card_no, uint16_t channel, uint16_t *status);

/* Interrupts */
TALLIX_API uint16_t _TALLIX_int_control(uint8_t card_no, uint16_t enable_mask);
TALLIX_API uint16_t _TALLIX_get_int_io_control(uint8_t card_no, uint16_t *enable_mask);
TALLIX_API uint16_t _TALLIX_set_int_factor(uint8_t card_no, uint16_t factor);
TALLIX_API uint16_t _TALLIX_get_int_factor(uint8_t card_no, uint16_t *factor);
TALLIX_API uint16_t _TALLIX_get_int_status(uint8_t card_no, uint16_t *status);
/* The callback gets only the card number, with no user pointer, so any context must be found from
   that number. Other threads that need the library lock wait while it runs, so keep it short. The
   function must stay loaded and callable for as long as it is linked. */
TALLIX_API uint16_t _TALLIX_link_interrupt(uint8_t card_no, TALLIX_InterruptCallback callback);

/* Raw access and identity */
TALLIX_API uint16_t _TALLIX_get_card_no(uint8_t device_index, uint16_t *card_no);
/* _TALLIX_get_card_no delivers the number as uint16_t and this takes uint8_t. Valid card numbers,
   0 to 15, survive that conversion unchanged. */
TALLIX_API uint16_t _TALLIX_get_hardware_id(uint8_t card_no, uint16_t *hardware_id);
TALLIX_API uint16_t _TALLIX_get_fpga_version(uint8_t card_no, uint16_t *version);
TALLIX_API uint16_t _TALLIX_get_fpga_test_version(uint8_t card_no, uint16_t *version);
/* Concerns the library rather than a card, hence no card number. The caller owns the buffer and
   states its size; status 15 means that the path cannot be obtained. */
TALLIX_API uint16_t _TALLIX_get_DLL_path(char *buffer, uint32_t buffer_size, uint32_t *length);
TALLIX_API uint16_t _TALLIX_get_DLL_version(char *buffer, uint32_t buffer_size, uint32_t *length);
TALLIX_API uint16_t _TALLIX_port_io_read_byte(uint16_t card_no, uint16_t port, uint32_t offset, uint8_t *value);
TALLIX_API uint16_t _TALLIX_port_io_read_word(uint16_t card_no, uint16_t port, uint32_t offset, uint16_t *value);
TALLIX_API uint16_t _TALLIX_port_io_read_dword(uint16_t card_no, uint16_t port, uint32_t offset, uint32_t *value);
TALLIX_API uint16_t _TALLIX_port_io_write_byte(uint16_t card_no, uint16_t port, uint32_t offset, uint8_t value);
TALLIX_API uint16_t _TALLIX_port_io_write_word(uint16_t card_no, uint16_t port, uint32_t offset, uint16_t value);
TALLIX_API uint16_t _TALLIX_port_io_write_dword(uint16_t card_no, uint16_t port, uint32_t offset, uint32_t value);
/* Shares status 4 with the port reads, so the code alone does not tell which kind of access
   failed. */
TALLIX_API uint16_t _TALLIX_pcr_read(uint16_t card_no, uint32_t reg, uint32_t *value);
TALLIX_API uint16_t _TALLIX_pcr_write(uint16_t card_no, uint32_t reg, uint32_t value);
TALLIX_API uint16_t _TALLIX_memory_read_data(uint16_t card_no, uint8_t space, uint32_t offset, uint8_t *buffer,
                                             uint32_t length);
TALLIX_API uint16_t _TALLIX_memory_write_data(uint16_t card_no, uint8_t space, uint32_t offset, const uint8_t *buffer,
                                              uint32_t length);
TALLIX_API uint16_t _TALLIX_memory_read_word(uint16_t card_no, uint8_t space, uint32_t offset, uint16_t *value);
TALLIX_API uint16_t _TALLIX_memory_write_word(uint16_t card_no, uint8_t space, uint32_t offset, uint16_t value);
/* card_no is 8 bits wide here but 16 in the word functions, so 256 becomes 0 at the call; check
   the range before calling. */
TALLIX_API uint16_t _TALLIX_memory_read_dword(uint8_t card_no, uint8_t space, uint32_t offset, uint32_t *value);
TALLIX_API uint16_t _TALLIX_memory_write_dword(uint8_t card_no, uint8_t space, uint32_t offset, uint32_t value);

#ifdef __cplusplus
}
#endif

#endif /* TALLIX_H */
