// A driver instance opened by its object name, and its I/O-control requests.
#pragma once

#include <cstdint>

namespace tallix::platform {

struct DriverFile;
using FileHandle = DriverFile *;
constexpr FileHandle kInvalidFile = nullptr;

// Opens "\\.\TALLIXW<i>" for exclusive use; kInvalidFile when there is no
// such instance or it is already open.
FileHandle openDriverFile(const char *objectName);
void closeDriverFile(FileHandle file);

// Sends one request and waits for its reply; false when the driver refuses
// it or cannot be reached. At most outLength bytes are written to out and
// their number to *returned. The memory spaces named in the memory-list
// replies are mapped into this process for as long as the file stays open,
// and their slots then hold the mapped addresses.
bool deviceIoControl(FileHandle file, uint32_t code, const void *in, uint32_t inLength, void *out, uint32_t outLength,
                     uint32_t *returned);

// Waits until the driver has taken in every register write logged so far.
bool syncDriver(FileHandle file);

// The socket to the driver, to watch for its hang-up; -1 for none.
int driverSocket(FileHandle file);

} // namespace tallix::platform
