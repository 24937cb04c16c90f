#include "process_lock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "run_dir.h"

namespace tallix::platform {

namespace {
int lockFd = -1;
}

bool acquireProcessLock()
{
    std::string path = processLockPath();
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Going ahead unguarded is better than refusing every process, but
        // the user must know that two programs may now share the cards.
        std::fputs("TALLIX: no private directory for the lock file; more than one process may use the library\n",
                   stderr);
        std::fflush(stderr);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        return e != EWOULDBLOCK;
    }
    lockFd = fd;
    return true;
}

void releaseProcessLock()
{
    if (lockFd >= 0)
        ::close(lockFd);
    lockFd = -1;
}

void reportLibraryInUse()
{
    std::fputs("DLL kernel: DLL already in use!!\n", stderr);
    std::fflush(stderr);
}

} // namespace tallix::platform
