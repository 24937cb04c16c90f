// The J904 driver endpoint as the bench serves it: request messages (header
// and buffer, as TALLIX sends them on its device or event endpoint) answered
// by the endpoint's own handler against a card of the default bench.
//
// The input's first byte says which endpoint (bit 0: the event endpoint) and
// whether the device is opened first (bit 1); then each message is a 16-bit
// length and its bytes. The endpoint answers every message at once, with a
// whole reply never longer than the caller's out buffer; a refusal carries
// neither data nor a descriptor.
#include <algorithm>
#include <span>

#include "j904_client.h"

using namespace fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    uint8_t flags = in.take<uint8_t>();
    std::string dir;
    host(dir);
    int fd = (flags & 3) == 2 ? openDevice(dir) : connectTo(dir + ((flags & 1) ? "/TALLIXWEvt0E0" : "/TALLIXW0"));
    FUZZ_CHECK(fd >= 0); // every earlier input closed its handle

    std::span<const uint8_t> rest = in.rest();
    size_t at = 0;
    while (at + 2 <= rest.size()) {
        uint16_t len;
        std::memcpy(&len, rest.data() + at, 2);
        at += 2;
        len = static_cast<uint16_t>(std::min<size_t>(len, rest.size() - at));
        j904abi::RequestHeader h{};
        std::memcpy(&h, rest.data() + at, std::min<size_t>(len, sizeof h));
        if (len == 0)
            continue; // an empty message is no message on this socket
        send(fd, rest.data() + at, len);
        at += len;
        Reply r;
        if (!readReply(fd, r))
            break; // the endpoint let the connection go
        FUZZ_CHECK(r.header.magic == j904abi::kMessageMagic);
        FUZZ_CHECK(r.header.status <= j904abi::kBadRequest);
        FUZZ_CHECK(r.size == sizeof r.header + r.header.outLength);
        FUZZ_CHECK(r.header.outLength <= j904abi::kMaxBuffer);
        if (r.header.status == j904abi::kOk)
            FUZZ_CHECK(r.header.outLength <= h.outLength);
        else
            FUZZ_CHECK(r.header.outLength == 0 && r.passed < 0); // a refusal carries nothing
        if (r.passed >= 0)
            ::close(r.passed);
    }
    ::close(fd);
    return 0;
}
