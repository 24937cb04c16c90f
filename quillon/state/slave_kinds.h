// The slave identity table: the one definition of slave kinds. A node's
// (device type, identity object) pair selects its kind, tree label, images
// and node lists; rows are tried top to bottom and the first match wins.
#pragma once

#include <cstdint>

namespace state {

enum NodeList : unsigned { ListAxis = 1, ListMotion = 2, ListServo = 4 };

struct SlaveKind {
    uint32_t deviceType;
    uint32_t identity; // kAnyIdentity: not tested
    const char *label; // after the family text
    int image, selectedImage;
    unsigned lists;
};

constexpr uint32_t kAnyIdentity = 0xFFFFFFFF;

// The row for a pair, or nullptr for a slave the program does not know.
const SlaveKind *findSlaveKind(uint32_t deviceType, uint32_t identity);

} // namespace state
