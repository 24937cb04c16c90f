// Where the driver's endpoints and the one-process lock live.
#pragma once

#include <string>

namespace tallix::platform {

// The bench's run directory: $CARDSIM_DIR, else $XDG_RUNTIME_DIR/cardsim,
// else /tmp/cardsim-<uid> (the same rule as the daemon's).
std::string runDirectory();

// The lock file that keeps the library to one process per user: in the run
// directory's parent, which exists even when no daemon runs.
std::string processLockPath();

} // namespace tallix::platform
