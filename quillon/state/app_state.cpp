/*
 * Keeps the single AppState, built on first use and rebuilt in place by resetApp.
 */
#include "app_state.h"

#include <new>

namespace state {

AppState &app()
{
    static AppState s;
    return s;
}

void resetApp()
{
    AppState &s = app();
    s.~AppState();
    new (&s) AppState();
}

} // namespace state
