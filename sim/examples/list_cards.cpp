// A small application of the card libraries: opens the motion cards, boots
// them, starts their rings and lists every slave. Built against the C header
// and the library files only, as a customer's program would be.
#include <cstdio>

#include "cardapi/cardapi.h"

int main()
{
    int16_t count = 0;
    int16_t rc = _RVK_01_open(&count);
    std::printf("_RVK_01_open: %d card(s), rc=%d\n", count, rc);
    for (int16_t k = 0; k < count; ++k) {
        int16_t card = 0, running = 0;
        _RVK_01_get_CardNo_seq(k, &card);
        _RVK_01_check_card_running(card, &running);
        if (!running && (rc = _RVK_01_pci_initial(card)) != 0)
            std::printf("card %d does not boot: rc=%d\n", card, rc);
    }
    rc = _RVK_01_initial_bus2();
    std::printf("_RVK_01_initial_bus2: rc=%d\n", rc);
    for (int16_t k = 0; k < count; ++k) {
        int16_t card = 0, version = 0;
        int32_t mask = 0;
        _RVK_01_get_CardNo_seq(k, &card);
        _RVK_01_get_card_version(card, &version);
        rc = _RVK_01_start_ring(card, 0);
        _RVK_01_get_node_table(card, &mask);
        std::printf("card %d version %d ring rc=%d nodes 0x%X\n", card, version, rc, static_cast<unsigned>(mask));
        for (int16_t node = 1; node <= 12; ++node) {
            if (!(mask & (1 << (node - 1))))
                continue;
            int32_t type = 0, identity = 0;
            _RVK_01_get_devicetype(card, node, 0, &type, &identity);
            std::printf("  node %2d: device type 0x%08X identity 0x%X\n", node, static_cast<unsigned>(type),
                        static_cast<unsigned>(identity));
        }
    }
    _RVK_01_close();
    return 0;
}
