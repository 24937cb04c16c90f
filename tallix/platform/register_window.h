// Loads and stores on a mapped register window. They are plain memory
// accesses; a window whose driver keeps a write log (the simulated driver
// does) also gets each store appended to it, in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver_file.h"

namespace tallix::platform {

uint32_t loadU32(const void *p);
uint16_t loadU16(const void *p);
void loadBlock(void *dst, const void *src, size_t n);

void storeU32(void *p, uint32_t v);
void storeU16(void *p, uint16_t v);
void storeBlock(void *dst, const void *src, size_t n);

// A mapped shared memory that begins with a write-log header (checked here).
void addLoggedMemory(uint8_t *base, size_t size, FileHandle file);
// Forgets every logged memory of a file before it is unmapped.
void removeLoggedMemory(FileHandle file);

} // namespace tallix::platform
