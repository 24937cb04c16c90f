/* A process that uses the library, for the one-process tests.
 *   probe hold: opens, prints "open <status>", keeps the library until its
 *               standard input closes, then closes;
 *   probe try:  opens and exits with the open status;
 *   probe exit-in-callback: on a bench whose output 0 is wired to input 0,
 *               makes an interrupt whose callback ends the process with
 *               exit(7). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "tallix.h"

static void Exiting(uint32_t card_no)
{
    (void)card_no;
    exit(7);
}

int main(int argc, char **argv)
{
    uint8_t count = 0;
    uint16_t rc = _TALLIX_open_card(&count);
    if (argc > 1 && strcmp(argv[1], "exit-in-callback") == 0) {
        if (rc || count == 0 || _TALLIX_link_interrupt(0, Exiting) || _TALLIX_int_control(0, 1) ||
            _TALLIX_set_single_output(0, 0, 0) || _TALLIX_set_single_output(0, 0, 1))
            return 2;
        sleep(30); /* the callback ends the process long before */
        return 3;
    }
    if (argc > 1 && strcmp(argv[1], "hold") == 0) {
        printf("open %u\n", (unsigned)rc);
        fflush(stdout);
        while (getchar() != EOF) {
        }
    }
    _TALLIX_close();
    return rc;
}
