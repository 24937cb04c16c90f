/*
 * Keeps the latest calls in two rings: slots with the fixed facts of a call, and bytes with its
 * argument values. first_ and end_ are sequence numbers, and the held calls are those from first_
 * up to but not including end_. record measures the arguments, drops the oldest calls until both
 * rings have room, then copies; the readers copy out again, so a Call stays valid after its slot
 * is reused. One mutex guards the rings and counters. open must come before recording: without it,
 * and after release, calls are ignored and reads find nothing.
 */
#include "trace_recorder.h"

#include <algorithm>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace trace {

namespace {

constexpr size_t kHeader = 8; // full and kept of one value

uint32_t threadId()
{
    // Cached per thread, so the system call is made once in each thread and not on every record.
    static thread_local const uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

size_t padded(size_t n)
{
    // Rounds up to a multiple of 8: 0 stays 0, 1 gives 8 and 9 gives 16. Writer and readers must
    // step by the same rule to find the next header.
    return (n + 7) & ~size_t{7};
}

// Bytes per kept element of a parameter (callbacks keep their pointer).
size_t elemSize(const cardapi_param &p)
{
    if (cardapi_is_callback(p.kind))
        return sizeof(void *);
    if (p.kind == CARDAPI_STR)
        return 1;
    return static_cast<size_t>(cardapi_elem_size(p.kind));
}

// What a parameter's value holds in a call: (full, kept, first byte).
struct Span {
    uint32_t full, kept;
    const void *data;
};

// The result points into the caller's memory, so it must be copied before record returns.
Span spanOf(const cardlib::CallRecord &r, int k)
{
    const cardapi_param &p = r.routine->params[k];
    const void *a = r.args[k];
    // Null is tested first, so a null out-parameter of a missing routine still reads as null.
    if (!a)
        return {kNull, 0, nullptr};
    const bool isOut = p.dir != CARDAPI_IN;
    if (r.missing && isOut)
        return {0, 0, nullptr}; // the routine never wrote it
    switch (p.kind) {
    case CARDAPI_STR: {
        const char *s = static_cast<const char *>(a);
        const uint32_t n = static_cast<uint32_t>(std::strlen(s));
        return {n, std::min(n, kStringCut), s};
    }
    case CARDAPI_TEXT: {
        const uint32_t size = arrayLength(*r.routine, k, r.args);
        const char *s = static_cast<const char *>(a);
        // Bounded by the buffer's size, because a filled buffer need not hold a terminator.
        const uint32_t n = static_cast<uint32_t>(::strnlen(s, size));
        return {n, std::min(n, kStringCut), s};
    }
    default:
        break;
    }
    if (!p.is_array)
        return {1, 1, a}; // by value or through a pointer: args[k] points at the value either way
    const uint32_t n = arrayLength(*r.routine, k, r.args);
    return {n, std::min(n, kArrayCut), a};
}

} // namespace

namespace {
// Copies the bytes, so p may have any alignment.
template <class T> int64_t load(const void *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
} // namespace

// Kinds that are not integers give 0.
int64_t integerAt(int kind, const void *p)
{
    switch (kind) {
    case CARDAPI_U8:
        return load<uint8_t>(p);
    case CARDAPI_I16:
        return load<int16_t>(p);
    case CARDAPI_U16:
        return load<uint16_t>(p);
    case CARDAPI_I32:
        return load<int32_t>(p);
    case CARDAPI_U32:
        return load<uint32_t>(p);
    default:
        return 0;
    }
}

std::optional<int64_t> scalarInteger(const cardapi_param &p, const Value &v)
{
    // kept is 1 for a scalar that was there. A null or an unwritten out-value has 0, and its data
    // must not be read.
    if (p.is_array || v.kept != 1 || p.kind == CARDAPI_F64 || p.kind == CARDAPI_STR || p.kind == CARDAPI_TEXT ||
        cardapi_is_callback(p.kind))
        return std::nullopt;
    return integerAt(p.kind, v.data);
}

// Gives the same first value as briefLocked, so a filter decides alike on a Call and on a Brief
// from the ring.
Brief briefOf(const Call &c)
{
    Brief b{c.seq, c.routine, c.status, c.missing, std::nullopt};
    if (c.routine->nparams > 0)
        b.first = scalarInteger(c.routine->params[0], c.values[0]);
    return b;
}

uint32_t arrayLength(const cardapi_routine &r, int param, void *const *args)
{
    const cardapi_param &p = r.params[param];
    if (p.len_param < 0)
        return static_cast<uint32_t>(std::max(0, p.fixed_len));
    const cardapi_param &lp = r.params[p.len_param];
    const void *a = args[p.len_param];
    // Without its length an array counts as empty, and none of its elements are read.
    if (!a)
        return 0;
    // Added in 64 bits, so a large 32-bit length cannot overflow. A negative sum becomes 0: a
    // length of 0 with len_add -1 gives no elements.
    const int64_t v = integerAt(lp.kind, a) + p.len_add;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

Call &Call::operator=(const Call &o)
{
    if (this == &o)
        return *this;
    seq = o.seq;
    thread = o.thread;
    routine = o.routine;
    status = o.status;
    missing = o.missing;
    startedBefore = o.startedBefore;
    startMs = o.startMs;
    durationUs = o.durationUs;
    bytes = o.bytes;
    values = o.values;
    // The copied pointers still lead into the other call's bytes. Each is moved to the same offset
    // in this call's own buffer, or it would dangle once the other call is gone or reused.
    for (Value &v : values)
        v.data = bytes.data() + (v.data - o.bytes.data());
    return *this;
}

void Recorder::open(size_t maxCalls, size_t maxBytes)
{
    std::lock_guard<std::mutex> g(m_);
    // Touched once here, so that no call pays for a first page fault.
    slots_.reset(new Slot[maxCalls]());
    bytes_.reset(new unsigned char[maxBytes]());
    maxCalls_ = maxCalls;
    maxBytes_ = maxBytes;
    // Opening again forgets the held calls and restarts the numbering at 0.
    first_ = end_ = head_ = 0;
    counts_ = {};
    paused_ = false;
}

void Recorder::release()
{
    std::lock_guard<std::mutex> g(m_);
    slots_.reset();
    bytes_.reset();
    maxCalls_ = maxBytes_ = 0;
    first_ = end_ = head_ = 0;
    counts_ = {};
}

bool Recorder::isOpen() const
{
    std::lock_guard<std::mutex> g(m_);
    return slots_ != nullptr;
}

// The caller holds the mutex. Moving first_ frees the slot and its bytes together, since the room
// in the byte ring is measured from the slot at first_.
void Recorder::dropOldest()
{
    ++first_;
    ++counts_.dropped;
}

void Recorder::record(const cardlib::CallRecord &r)
{
    const uint32_t thread = threadId();
    const cardapi_routine &rt = *r.routine;
    // One span per parameter, so a routine must not have more than 256.
    Span spans[256];
    size_t len = 0;
    // Measured before the lock is taken, so that scanning long strings does not hold up other
    // threads.
    for (int k = 0; k < rt.nparams; ++k) {
        spans[k] = spanOf(r, k);
        len += kHeader + padded(spans[k].kept * elemSize(rt.params[k]));
    }
    std::lock_guard<std::mutex> g(m_);
    if (!slots_)
        return;
    // Counted without a sequence number, so a pause leaves no gap in the numbering.
    if (paused_) {
        ++counts_.missed;
        return;
    }
    if (len > maxBytes_)
        return; // cannot happen with the cuts; a tiny ring in a test only
    // The call's bytes lie in one piece: skip the ring's tail when they do not fit.
    uint64_t pos = head_;
    // Positions only grow, and the remainder gives the place in the ring. With 512 bytes, head_ at
    // 500 and a call of 32, pos moves on to 512, which is offset 0.
    if (pos % maxBytes_ + len > maxBytes_)
        pos += maxBytes_ - pos % maxBytes_;
    // pos + len minus the oldest call's position is the stretch in use, skipped tails included.
    // The first test ends the loop on an empty ring, where no slot is valid.
    while (end_ > first_ && (end_ - first_ >= maxCalls_ || pos + len - slots_[first_ % maxCalls_].pos > maxBytes_))
        dropOldest();
    // Taken only after the drops, when the slot no longer belongs to a held call.
    Slot &s = slots_[end_ % maxCalls_];
    s = {pos,
         static_cast<uint32_t>(len),
         thread,
         r.routine,
         r.startMs,
         r.durationUs,
         r.status,
         r.missing,
         r.startedBefore};
    unsigned char *out = bytes_.get() + pos % maxBytes_;
    for (int k = 0; k < rt.nparams; ++k) {
        // full comes first, then kept; readLocked and briefLocked rely on this order.
        const uint32_t hdr[2] = {spans[k].full, spans[k].kept};
        std::memcpy(out, hdr, kHeader);
        const size_t n = spans[k].kept * elemSize(rt.params[k]);
        // With nothing to copy the data pointer may be null, which memcpy does not allow even for
        // a size of 0.
        if (n)
            std::memcpy(out + kHeader, spans[k].data, n);
        out += kHeader + padded(n);
    }
    head_ = pos + len;
    ++end_;
    ++counts_.recorded;
}

void Recorder::setPaused(bool on)
{
    std::lock_guard<std::mutex> g(m_);
    paused_ = on;
}

void Recorder::clear()
{
    std::lock_guard<std::mutex> g(m_);
    // end_ is kept, so a number is never given to two calls and a reader between chunks can carry
    // on with its own. The pause is not changed.
    first_ = end_;
    counts_ = {};
}

Counts Recorder::counts() const
{
    // One lock for all the numbers, so first, end and the counters belong to the same moment.
    std::lock_guard<std::mutex> g(m_);
    Counts c = counts_;
    c.first = first_;
    c.end = end_;
    return c;
}

bool Recorder::read(uint64_t seq, Call &out) const
{
    std::lock_guard<std::mutex> g(m_);
    if (!slots_ || seq < first_ || seq >= end_)
        return false;
    readLocked(seq, out);
    return true;
}

size_t Recorder::chunk(uint64_t &next, uint64_t to, size_t max,
                       const std::function<void(uint64_t seq, size_t at)> &copy) const
{
    // Held for one chunk only. copy runs under it and must not call a method that locks again.
    std::lock_guard<std::mutex> g(m_);
    if (!slots_)
        return 0;
    size_t n = 0;
    // Calls dropped since the last chunk are skipped: with next at 100 and first_ at 500 it goes
    // on at 500. If that is past to, nothing is copied and the 0 returned ends the caller's loop.
    for (next = std::max(next, first_); n < max && next < to && next < end_; ++next)
        copy(next, n++);
    return n;
}

void Recorder::forEach(uint64_t from, uint64_t to, const std::function<void(const Call &)> &fn) const
{
    std::vector<Call> calls(kCallChunk); // reused: only the first chunk allocates
    // from serves as the cursor: chunk moves it on, and fn runs after the lock is released, so it
    // may use the recorder itself.
    auto copy = [&](uint64_t seq, size_t at) { readLocked(seq, calls[at]); };
    for (size_t n; (n = chunk(from, to, kCallChunk, copy)) > 0;)
        for (size_t i = 0; i < n; ++i)
            fn(calls[i]);
}

void Recorder::forEachBrief(uint64_t from, uint64_t to, const std::function<void(const Brief &)> &fn) const
{
    // Briefs hold no argument bytes, so a chunk of them fits on the stack and the values of the
    // calls are not copied.
    Brief briefs[kBriefChunk];
    auto copy = [&](uint64_t seq, size_t at) { briefs[at] = briefLocked(seq); };
    for (size_t n; (n = chunk(from, to, kBriefChunk, copy)) > 0;)
        for (size_t i = 0; i < n; ++i)
            fn(briefs[i]);
}

// The caller holds the mutex and has checked that seq is held. Only the first parameter is read,
// which always lies at the start of the call's bytes.
Brief Recorder::briefLocked(uint64_t seq) const
{
    const Slot &s = slots_[seq % maxCalls_];
    Brief b{seq, s.routine, s.status, s.missing, std::nullopt};
    if (s.routine->nparams > 0) {
        const unsigned char *p = bytes_.get() + s.pos % maxBytes_;
        uint32_t hdr[2];
        std::memcpy(hdr, p, kHeader);
        b.first = scalarInteger(s.routine->params[0], {hdr[0], hdr[1], p + kHeader});
    }
    return b;
}

void Recorder::readLocked(uint64_t seq, Call &out) const
{
    const Slot &s = slots_[seq % maxCalls_];
    out.seq = seq;
    out.thread = s.thread;
    out.routine = s.routine;
    out.status = s.status;
    out.missing = s.missing;
    out.startedBefore = s.startedBefore;
    out.startMs = s.startMs;
    out.durationUs = s.durationUs;
    // One copy is enough because record keeps a call's bytes in one piece. assign reuses the
    // buffer of an earlier read where it is large enough.
    out.bytes.assign(bytes_.get() + s.pos % maxBytes_, bytes_.get() + s.pos % maxBytes_ + s.len);
    out.values.clear();
    // Taken after assign, which may move the buffer; the values point into it and not into the
    // ring.
    const unsigned char *p = out.bytes.data();
    for (int k = 0; k < s.routine->nparams; ++k) {
        uint32_t hdr[2];
        std::memcpy(hdr, p, kHeader);
        out.values.push_back({hdr[0], hdr[1], p + kHeader});
        // The same step as in record, worked out from the stored kept count.
        p += kHeader + padded(hdr[1] * elemSize(s.routine->params[k]));
    }
}

} // namespace trace
