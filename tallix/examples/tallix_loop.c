/* Runs the default bench's wiring through the library: output 1 is looped
 * to input 1, whose change interrupt calls back; PWM channel 0 drives
 * counter 0. Prints each step; exits 0 when every step checks out, 1 when
 * the library cannot be opened or has no card, 2 when a step fails. */
#include <stdatomic.h>
#include <stdio.h>
#include <time.h>

#include "tallix.h"

static atomic_int calls;
static atomic_int seenStatus;

static void OnInterrupt(uint32_t card_no)
{
    uint16_t status = 0;
    if (_TALLIX_get_int_status((uint8_t)card_no, &status) == 0 && atomic_load(&calls) == 0)
        atomic_store(&seenStatus, status);
    atomic_fetch_add(&calls, 1);
}

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void Sleep(double seconds)
{
    struct timespec t = {(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    while (nanosleep(&t, &t) != 0) {
    }
}

/* Prints the step and its status; false when the status is not 0. */
static int Step(const char *what, uint16_t rc)
{
    printf("%-44s status %u\n", what, (unsigned)rc);
    return rc == 0;
}

int main(void)
{
    uint8_t count = 0;
    uint16_t card = 0;
    if (!Step("_TALLIX_open_card", _TALLIX_open_card(&count)) || count == 0 ||
        !Step("_TALLIX_get_card_no 0", _TALLIX_get_card_no(0, &card))) {
        fprintf(stderr, "no card\n");
        _TALLIX_close();
        return 1;
    }
    uint8_t c = (uint8_t)card;
    int ok = Step("_TALLIX_link_interrupt", _TALLIX_link_interrupt(c, OnInterrupt)) &&
             Step("_TALLIX_set_int_factor 0x0020 (input 1: change)", _TALLIX_set_int_factor(c, 0x0020)) &&
             Step("_TALLIX_int_control 0x0002 (input 1)", _TALLIX_int_control(c, 0x0002));

    uint16_t in = 9;
    ok = ok && Step("_TALLIX_set_single_output 1 = 1", _TALLIX_set_single_output(c, 1, 1)) &&
         Step("_TALLIX_get_single_input 1", _TALLIX_get_single_input(c, 1, &in));
    printf("  input 1 reads %u\n", (unsigned)in);
    ok = ok && in == 1;
    for (double until = Now() + 10; atomic_load(&calls) == 0 && Now() < until;)
        Sleep(0.001);
    printf("  callback: %d call(s), status 0x%04X\n", atomic_load(&calls), (unsigned)atomic_load(&seenStatus));
    ok = ok && atomic_load(&calls) >= 1 && atomic_load(&seenStatus) == 0x0002;
    ok = ok && Step("_TALLIX_set_single_output 1 = 0", _TALLIX_set_single_output(c, 1, 0)) &&
         Step("_TALLIX_get_single_input 1", _TALLIX_get_single_input(c, 1, &in));
    printf("  input 1 reads %u\n", (unsigned)in);
    ok = ok && in == 0;

    /* The card starts the PWM somewhere between the enable write and the
     * read after it returns (the bench may take the write in at once, or
     * only when the read asks), and stops it likewise: each bound is taken
     * before its write and after its read. The count must fit the time
     * between, within 2 either side. */
    uint16_t on = 0;
    uint32_t value = 0;
    ok = ok && Step("_TALLIX_Reset_Counter_Value 0", _TALLIX_Reset_Counter_Value(c, 0)) &&
         Step("_TALLIX_Set_PWM_Duty_Value 0 = 500", _TALLIX_Set_PWM_Duty_Value(c, 0, 500)) &&
         Step("_TALLIX_Set_PWM_Frequency 0 = 1000 Hz", _TALLIX_Set_PWM_Frequency(c, 0, 1000));
    double startFrom = Now();
    ok = ok && Step("_TALLIX_Set_PWM_Enable 0 = 1", _TALLIX_Set_PWM_Enable(c, 0, 1)) &&
         Step("_TALLIX_Get_PWM_Enable 0 (the card has started)", _TALLIX_Get_PWM_Enable(c, 0, &on));
    double startTo = Now();
    Sleep(0.2);
    double stopFrom = Now();
    ok = ok && Step("_TALLIX_Set_PWM_Enable 0 = 0", _TALLIX_Set_PWM_Enable(c, 0, 0)) &&
         Step("_TALLIX_Get_Counter_Value 0 (the card has stopped)", _TALLIX_Get_Counter_Value(c, 0, &value));
    double stopTo = Now();
    double shortest = stopFrom - startTo, longest = stopTo - startFrom;
    double seconds = (stopFrom + stopTo) / 2 - (startFrom + startTo) / 2;
    printf("  counter 0 reads %u after %.4f s (%.4f..%.4f): expected %.1f\n", (unsigned)value, seconds, shortest,
           longest, 1000.0 * seconds);
    ok = ok && on == 1 && value + 2.0 >= 1000.0 * shortest && value <= 1000.0 * longest + 2.0;

    _TALLIX_close();
    printf("%s\n", ok ? "all steps passed" : "a step failed");
    return ok ? 0 : 2;
}
