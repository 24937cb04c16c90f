/* Opens the library, lists every J904 card with its card number, hardware
 * id and FPGA version, and closes. Exits 1 when the library cannot be
 * opened, 2 when a card cannot be read, 0 otherwise (also with no card). */
#include <stdio.h>

#include "tallix.h"

int main(void)
{
    uint8_t count = 0;
    uint16_t rc = _TALLIX_open_card(&count);
    if (rc != 0) {
        fprintf(stderr, "_TALLIX_open_card failed: %u\n", (unsigned)rc);
        return 1;
    }
    printf("%u card(s)\n", (unsigned)count);
    int status = 0;
    for (uint8_t i = 0; i < count; ++i) {
        uint16_t card = 0, id = 0, fpga = 0;
        rc = _TALLIX_get_card_no(i, &card);
        if (rc == 0)
            rc = _TALLIX_get_hardware_id((uint8_t)card, &id);
        if (rc == 0)
            rc = _TALLIX_get_fpga_version((uint8_t)card, &fpga);
        if (rc != 0) {
            fprintf(stderr, "device %u: status %u\n", (unsigned)i, (unsigned)rc);
            status = 2;
            continue;
        }
        printf("device %u: card %u, hardware id 0x%04X, FPGA version 0x%02X\n", (unsigned)i, (unsigned)card,
               (unsigned)id, (unsigned)fpga);
    }
    _TALLIX_close();
    return status;
}
