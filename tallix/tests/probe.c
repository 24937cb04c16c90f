/* A process that uses the library, for the one-process tests.
 *   probe hold: opens, prints "open <status>", keeps the library until its
 *               standard input closes, then closes;
 *   probe try:  opens and exits with the open status. */
#include <stdio.h>
#include <string.h>

#include "tallix.h"

int main(int argc, char **argv)
{
    uint8_t count = 0;
    uint16_t rc = _TALLIX_open_card(&count);
    if (argc > 1 && strcmp(argv[1], "hold") == 0) {
        printf("open %u\n", (unsigned)rc);
        fflush(stdout);
        while (getchar() != EOF) {
        }
    }
    _TALLIX_close();
    return rc;
}
