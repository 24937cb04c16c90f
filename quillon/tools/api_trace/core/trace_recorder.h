// The call trace's capture: a bounded ring of card calls as the binding's
// observer point sees them. Each call is copied as the routine's description
// lays out its parameters; nothing is formatted or allocated per call, and
// every member may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cardlibs/binding.h"

namespace trace {

constexpr size_t kMaxCalls = 100000;
constexpr size_t kMaxValueBytes = size_t{32} << 20;
constexpr uint32_t kArrayCut = 64;     // elements kept of an array
constexpr uint32_t kStringCut = 256;   // bytes kept of a string or text buffer
constexpr uint32_t kNull = UINT32_MAX; // Value::full of a null pointer

// One parameter's value: for arrays the element count, for strings and
// text buffers the byte count (without the terminator), 1 for a scalar or
// a callback (whose element is the pointer itself).
struct Value {
    uint32_t full;
    uint32_t kept;
    const unsigned char *data; // kept elements of the parameter's kind
};

// A call read back from the ring; values point into bytes (a copy points
// into its own).
struct Call {
    Call() = default;
    Call(const Call &o) { *this = o; }
    Call &operator=(const Call &o);
    Call(Call &&) = default;
    Call &operator=(Call &&) = default;

    uint64_t seq = 0;
    uint32_t thread = 0;
    const cardapi_routine *routine = nullptr;
    int16_t status = 0;
    bool missing = false;
    bool startedBefore = false; // in flight when the trace began: start and duration unknown
    double startMs = 0, durationUs = 0;
    std::vector<Value> values; // one per parameter
    std::vector<unsigned char> bytes;
};

// What the filter and the routine list need of a call, without its values.
struct Brief {
    uint64_t seq = 0;
    const cardapi_routine *routine = nullptr;
    int16_t status = 0;
    bool missing = false;
    std::optional<int64_t> first; // the first parameter, when it is an integer scalar
};
Brief briefOf(const Call &c);

struct Counts {
    uint64_t recorded = 0; // since the last clear
    uint64_t dropped = 0;  // pushed out by newer calls
    uint64_t missed = 0;   // arrived while paused
    uint64_t first = 0;    // sequence numbers held: [first, end)
    uint64_t end = 0;
};

class Recorder {
  public:
    Recorder() = default;
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // Reserves the ring; until then and after release() calls are ignored.
    void open(size_t maxCalls = kMaxCalls, size_t maxBytes = kMaxValueBytes);
    void release();
    bool isOpen() const;

    void record(const cardlib::CallRecord &r);

    // Paused, arriving calls are only counted.
    void setPaused(bool on);
    // Forgets every call and zeroes the counters; numbering goes on.
    void clear();
    Counts counts() const;

    // Copies one call; false when it is no longer (or not yet) held.
    bool read(uint64_t seq, Call &out) const;
    // Read the held calls of [from, to) in order. The lock is held only while
    // a chunk of them is copied, never while fn runs, so that a long read (a
    // filter over a full ring) holds up a traced call for one chunk at most.
    // Calls the ring dropped in the meantime are skipped.
    void forEach(uint64_t from, uint64_t to, const std::function<void(const Call &)> &fn) const;
    void forEachBrief(uint64_t from, uint64_t to, const std::function<void(const Brief &)> &fn) const;
    static constexpr size_t kCallChunk = 16;
    static constexpr size_t kBriefChunk = 32;

  private:
    struct Slot {
        uint64_t pos; // byte position in the value stream
        uint32_t len;
        uint32_t thread;
        const cardapi_routine *routine;
        double startMs, durationUs;
        int16_t status;
        bool missing;
        bool startedBefore;
    };
    // Copies up to max held calls from next on under the lock; moves next on.
    size_t chunk(uint64_t &next, uint64_t to, size_t max,
                 const std::function<void(uint64_t seq, size_t at)> &copy) const;
    void readLocked(uint64_t seq, Call &out) const;
    Brief briefLocked(uint64_t seq) const;
    void dropOldest();

    mutable std::mutex m_;
    std::unique_ptr<Slot[]> slots_;
    std::unique_ptr<unsigned char[]> bytes_;
    size_t maxCalls_ = 0, maxBytes_ = 0;
    uint64_t first_ = 0, end_ = 0, head_ = 0;
    Counts counts_;
    bool paused_ = false;
};

// One integer element of a kind, read from unaligned memory (0 for other kinds).
int64_t integerAt(int kind, const void *p);
// A parameter's value when it is an integer scalar.
std::optional<int64_t> scalarInteger(const cardapi_param &p, const Value &v);
// The length a parameter's array has in a call: its fixed length, or the
// value of its length argument plus the description's addition.
uint32_t arrayLength(const cardapi_routine &r, int param, void *const *args);

} // namespace trace
