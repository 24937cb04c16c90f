#include "run_dir.h"

#include <cstdlib>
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

std::string processLockPath()
{
    std::string dir = runDirectory();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    auto slash = dir.rfind('/');
    std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    return parent + "/tallix-" + std::to_string(::getuid()) + ".lock";
}

} // namespace tallix::platform
