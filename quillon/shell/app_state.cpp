/*
 * Holds the one program-wide state object, constructed on first use.
 */
#include "app_state.h"

namespace shell {

AppState &app()
{
    static AppState s;
    return s;
}

} // namespace shell
