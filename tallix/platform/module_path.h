// The library's own file.
#pragma once

#include <string>

namespace tallix::platform {

// The full path of the loaded library file; false when it cannot be found.
bool ownModulePath(std::string &path);

} // namespace tallix::platform
