/*
 * Finds the file that holds this code by asking the dynamic loader which object contains
 * ownModulePath, resolving symbolic links where possible.
 */
#include "module_path.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace tallix::platform {

bool ownModulePath(std::string &path)
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void *>(&ownModulePath), &info) || !info.dli_fname || !*info.dli_fname)
        return false;
    char full[PATH_MAX];
    path = ::realpath(info.dli_fname, full) ? full : info.dli_fname;
    return true;
}

} // namespace tallix::platform
