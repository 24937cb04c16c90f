// The message exchange with a driver endpoint in the run directory.
#pragma once

#include <cstdint>
#include <string>

namespace tallix::platform {

// Connects to the endpoint of a driver object; -1 when there is none.
int connectEndpoint(const std::string &objectName);

// Sends one request and receives its reply. out receives at most outLength
// bytes; *passedFd gets a descriptor that came with the reply, or -1.
// Returns false when the exchange failed; *status holds the driver's answer.
bool exchange(int fd, uint32_t type, uint32_t code, const void *in, uint32_t inLength, void *out, uint32_t outLength,
              uint32_t *returned, uint32_t *status, int *passedFd);

} // namespace tallix::platform
