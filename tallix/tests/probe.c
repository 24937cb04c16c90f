/* A process that uses the library, for the one-process tests.
 *   probe hold: opens, prints "open <status>", keeps the library until its
 *               standard input closes, then closes;
 *   probe try:  opens and exits with the open status;
 *   probe exit-in-callback: on a bench whose output 0 is wired to input 0,
 *               makes an interrupt whose callback ends the process with
 *               exit(7);
 *   probe dead-driver: opens, reads input port 0 and prints "open <status>
 *               read <status>", then, once a line comes on its standard
 *               input (the driver is gone by then), reads port 0 until it
 *               fails (5 s at most) and prints the statuses of that read, an
 *               output port write and a raw dword write. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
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
    if (argc > 1 && strcmp(argv[1], "dead-driver") == 0) {
        uint8_t in = 0;
        printf("open %u read %u\n", (unsigned)rc, (unsigned)_TALLIX_get_input(0, 0, &in));
        fflush(stdout);
        for (int ch = 0; ch != '\n' && ch != EOF;)
            ch = getchar();
        /* The hang-up is seen by another thread of the library: a few
         * reads may come before it. */
        uint16_t read = 0;
        for (int i = 0; i < 5000 && (read = _TALLIX_get_input(0, 0, &in)) == 0; ++i) {
            struct timespec t = {0, 1000 * 1000};
            nanosleep(&t, NULL);
        }
        printf("get_input %u set_output %u memory_write_dword %u\n", (unsigned)read,
               (unsigned)_TALLIX_set_output(0, 0, 1), (unsigned)_TALLIX_memory_write_dword(0, 0, 0x18, 1));
        _TALLIX_close();
        return 0;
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
