#include "run_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tallix::platform {

std::string runDirectory()
{
    if (const char *d = std::getenv("CARDSIM_DIR"); d && *d)
        return d;
    if (const char *x = std::getenv("XDG_RUNTIME_DIR"); x && *x)
        return std::string(x) + "/cardsim";
    return "/tmp/cardsim-" + std::to_string(::getuid());
}

namespace {

// dir exists or is made, is a real directory of this user and nobody
// else's to write or read.
bool privateDirectory(const std::string &dir)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string processLockPath()
{
    std::string dir = runDirectory();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    auto slash = dir.rfind('/');
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    std::string uid = std::to_string(::getuid());
    std::string beside = parent + "/tallix-" + uid;
    if (privateDirectory(beside))
        return beside + "/library.lock";
    if (const char *home = std::getenv("HOME"); home && *home) {
        std::string cache = std::string(home) + "/.cache";
        if (::mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST) {
            std::string mine = cache + "/tallix-" + uid;
            if (privateDirectory(mine))
                return mine + "/library.lock";
        }
    }
    // The login's runtime directory, made private by the system; only used
    // when it already exists.
    std::string runtime = "/run/user/" + uid;
    struct stat st {};
    if (::stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && privateDirectory(runtime + "/tallix-" + uid))
        return runtime + "/tallix-" + uid + "/library.lock";
    return {};
}

} // namespace tallix::platform
