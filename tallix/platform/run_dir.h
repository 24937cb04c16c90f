// Where the driver's endpoints and the one-process lock live.
#pragma once

#include <string>

namespace tallix::platform {

// The bench's run directory: $CARDSIM_DIR, else $XDG_RUNTIME_DIR/cardsim,
// else /tmp/cardsim-<uid> (the same rule as the daemon's).
std::string runDirectory();

// The lock file that keeps the library to one process per user. It lives in
// a directory only this user can write (0700, owned by them, checked), so
// that nobody else can take the lock first or make it fail: tallix-<uid>
// beside the run directory (which exists even when no daemon runs), or in
// the home directory's cache when someone else holds that name, else in
// /run/user/<uid> when the system made one. Empty when none can be had.
std::string processLockPath();

} // namespace tallix::platform
