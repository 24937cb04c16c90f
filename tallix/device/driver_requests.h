// The driver's I/O-control codes. Requests marked "list" reply in a buffer of
// 32 unsigned 64-bit slots.
#pragma once

#include <cstdint>

namespace tallix::request {

constexpr uint32_t kBaseAddressRegisters = 0x80002000; // list
constexpr uint32_t kInterruptInformation = 0x80002004; // list
constexpr uint32_t kIoSpaces = 0x80002020;             // list
constexpr uint32_t kRegisterWindows = 0x80002024;      // list
constexpr uint32_t kSecondMemoryList = 0x80002030;     // list
constexpr uint32_t kThirdMemoryList = 0x8000202c;      // list
constexpr uint32_t kInterruptSetup = 0x800020c0;       // 32 slots in, nothing out
constexpr uint32_t kPortReadByte = 0x80006040;
constexpr uint32_t kPortReadWord = 0x80006044;
constexpr uint32_t kPortReadDword = 0x80006048;
constexpr uint32_t kPortWriteByte = 0x8000a04c;
constexpr uint32_t kPortWriteWord = 0x8000a050;
constexpr uint32_t kPortWriteDword = 0x8000a054;
constexpr uint32_t kConfigRead = 0x80006058;
constexpr uint32_t kConfigWrite = 0x8000a05c;

constexpr int kListSlots = 32;
constexpr unsigned kMaxListRecords = 10; // 1 + 3 x 10 slots fit the buffer

} // namespace tallix::request
