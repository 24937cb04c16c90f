// Loads and stores on a mapped register window. They are plain memory
// accesses; a window whose driver keeps a write log (the simulated driver
// does) also gets each store appended to it, in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver_file.h"

namespace tallix::platform {

// Each is false, touching nothing, when the window's driver has given the
// card up (it answers no more, or it let go of the card): the window then
// holds a frozen copy that must not pass for the card. A load first waits
// until the card has taken in every earlier store.
bool loadU32(const void *p, uint32_t &v);
bool loadU16(const void *p, uint16_t &v);
bool loadBlock(void *dst, const void *src, size_t n);

bool storeU32(void *p, uint32_t v);
bool storeU16(void *p, uint16_t v);
bool storeBlock(void *dst, const void *src, size_t n);

// A mapped shared memory that begins with a write-log header (checked here).
void addLoggedMemory(uint8_t *base, size_t size, FileHandle file);
// Forgets every logged memory of a file before it is unmapped.
void removeLoggedMemory(FileHandle file);
// A request on the file failed: its windows are given up.
void giveUpLoggedMemory(FileHandle file);

} // namespace tallix::platform
