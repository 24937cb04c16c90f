// The program's interrupt routine for the digital-I/O cards and the counts
// it keeps. No widgets: the routine runs on the library's service thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace state {

// Interrupts seen per interrupt input 0..3, shared by every card's interrupt
// panel. Unsigned 16-bit: they wrap at 65536 instead of overflowing.
using DioCallbackCounts = std::array<std::atomic<uint16_t>, 4>;

// The one set of counts of the program (AppState refers to it).
DioCallbackCounts &dioCallbackCounts();
void zeroCallbackCounts(DioCallbackCounts &counts);
// Adds 1 to the count of every input whose bit is set in a status word.
void countInterrupts(DioCallbackCounts &counts, uint16_t status);

// Linked to every card's interrupts. Runs on the library's service thread
// while the library holds its lock: it reads which inputs raised the
// interrupt and counts them, nothing else. It never touches a widget and
// never waits for the UI thread, which may itself be waiting for that lock.
void DioInterruptCallback(uint32_t card_no);

} // namespace state
