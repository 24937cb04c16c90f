// The two shapes most register exports share: read one field of a register,
// and replace one field by a read-modify-write that keeps every other bit.
#pragma once

#include "library.h"

namespace tallix {

// A field: bits shift.. of width mask.
struct Field {
    uint32_t offset;
    unsigned shift;
    uint32_t mask;
};

enum class OnFailure { LeaveOut, ZeroOut };

// Reads the field into out; a failed read returns its status and leaves out
// unwritten, or zeroed first when asked.
template <class T>
uint16_t GetField(unsigned cardNo, bool argumentsOk, Field f, T *out, OnFailure failure = OnFailure::LeaveOut)
{
    return WithCard(cardNo, argumentsOk && out, [&](const CDeviceObject &d) -> uint16_t {
        if (failure == OnFailure::ZeroOut)
            *out = 0;
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, f.offset, v))
            return rc;
        *out = static_cast<T>(v >> f.shift & f.mask);
        return kOk;
    });
}

enum class WriteStatus { Reported, Ignored };

// Replaces the field with value; a failed read returns its status without
// writing. The bits of setAlways are written as 1 whatever was read.
inline uint16_t SetField(unsigned cardNo, bool argumentsOk, Field f, uint32_t value, WriteStatus status,
                         uint32_t setAlways = 0)
{
    return WithCard(cardNo, argumentsOk, [&](const CDeviceObject &d) -> uint16_t {
        uint32_t v = 0;
        if (uint16_t rc = ReadRegister(d, f.offset, v))
            return rc;
        v = (v & ~(f.mask << f.shift)) | (value & f.mask) << f.shift | setAlways;
        uint16_t rc = WriteRegister(d, f.offset, v);
        return status == WriteStatus::Reported ? rc : uint16_t(kOk);
    });
}

} // namespace tallix
