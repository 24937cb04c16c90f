// One process at a time: an flock on a lock file, which the kernel drops
// when the holder exits or crashes.
#pragma once

namespace tallix::platform {

// True when this process now holds the lock (or no lock file can be made at
// all: then the process goes ahead unguarded, and says so on standard error).
bool acquireProcessLock();
void releaseProcessLock();

// What a refused process is told; a shared library owns no window, so the
// text and its caption go to standard error.
void reportLibraryInUse();

} // namespace tallix::platform
