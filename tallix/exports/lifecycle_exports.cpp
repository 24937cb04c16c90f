// _TALLIX_open_card and _TALLIX_close.
#include "frame/library.h"

using namespace tallix;

extern "C" {

uint16_t _TALLIX_open_card(uint8_t *card_count)
{
    if (!card_count)
        return kOutOfRange;
    Library &lib = library();
    platform::LockGuard g(lib.lock);
    uint8_t count = 0;
    // When refused is set, OpenCards is not run and count stays 0, so the caller's count is
    // written on this path too, along with kOpenFailed.
    uint16_t rc = lib.refused ? uint16_t(kOpenFailed) : OpenCards(count);
    *card_count = count;
    return rc;
}

void _TALLIX_close(void)
{
    Library &lib = library();
    if (lib.refused)
        return;
    platform::LockGuard g(lib.lock);
    CloseCards();
}

} // extern "C"
