// The resource records a driver instance reports.
#pragma once

#include <cstdint>

namespace tallix {

enum : uint8_t { kBarEmpty = 0, kBarMemory = 1, kBarIo = 2 };

struct SBarSpaceInfo {
    uint8_t type;  // kBarEmpty, kBarMemory, kBarIo
    uint8_t index; // running number among the spaces of the same type
    uint32_t base; // register value with bit 0 cleared
    uint32_t size;
};

struct SMemorySpaceInfo {
    uint64_t physicalAddress;
    uint64_t mappedAddress; // where the space is mapped in this process
    uint32_t length;
};

struct SIoSpaceInfo {
    uint64_t busAddress;
    uint32_t portBase;
    uint32_t length;
};

// Word 1: bits 2..0 mode, bit 3 flag, bits 15..8 level, bits 23..16 PCI
// interrupt line, bits 31..24 PCI interrupt pin. Word 2: the driver's value.
struct InterruptInfo {
    uint32_t word1;
    uint32_t word2;
};

struct InterruptSetup {
    uint16_t first;
    uint16_t second;
    uint32_t third;
    uint32_t fourth;
};

} // namespace tallix
