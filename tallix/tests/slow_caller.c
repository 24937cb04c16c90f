/* Preloaded into a program: after a write that switches PWM on returns, the
 * caller is kept from running for 50 ms, as on a busy machine, while the
 * bench takes the write in on its own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

#include "tallix.h"

uint16_t _TALLIX_Set_PWM_Enable(uint8_t card_no, uint16_t channel, uint16_t enable)
{
    uint16_t (*real)(uint8_t, uint16_t, uint16_t) =
        (uint16_t(*)(uint8_t, uint16_t, uint16_t))dlsym(RTLD_NEXT, "_TALLIX_Set_PWM_Enable");
    uint16_t rc = real ? real(card_no, channel, enable) : 99;
    struct timespec t = {0, 50 * 1000 * 1000};
    while (enable == 1 && nanosleep(&t, &t) != 0) {
    }
    return rc;
}
