/*
 * Builds argument lists for described routines, so that tests can record calls without a card
 * library. The FakeCall constructor fills the scalars, then the arrays whose lengths depend on
 * them, and keeps one pointer per parameter in args_. record wraps these pointers in a CallRecord,
 * and arg hands one out so that a test can change the value before the next record. The record
 * points into the FakeCall, which must therefore outlive its use.
 */
#include "trace_calls.h"

#include <cstring>
#include <stdexcept>

#include "trace_recorder.h"

namespace trace_test {

namespace {

// Copies the bytes, so p need not be aligned for T.
template <class T> void store(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Narrows v to the kind's width. Doubles get 0.5 on top, so 2 is stored as 2.5; kinds not listed
// are left as they are.
void put(int kind, unsigned char *p, int64_t v)
{
    switch (kind) {
    case CARDAPI_U8:
        return store(p, static_cast<uint8_t>(v));
    case CARDAPI_I16:
        return store(p, static_cast<int16_t>(v));
    case CARDAPI_U16:
        return store(p, static_cast<uint16_t>(v));
    case CARDAPI_I32:
        return store(p, static_cast<int32_t>(v));
    case CARDAPI_U32:
        return store(p, static_cast<uint32_t>(v));
    case CARDAPI_F64:
        return store(p, static_cast<double>(v) + 0.5);
    default:
        return;
    }
}

} // namespace

void traceCallback(int16_t, int16_t) {}
void traceCardCallback(uint32_t) {}

// Returns the entry inside cardapi_routines, not a copy, because FakeCall::record works out the id
// from its address. An unknown name throws.
const cardapi_routine &routine(const char *name)
{
    const int id = cardapi_find(name);
    if (id < 0)
        throw std::runtime_error(std::string("no routine ") + name);
    return cardapi_routines[id];
}

// storage_ gets its full size up front, so the buffers that args_ points at stay in place while
// the parameters are filled.
FakeCall::FakeCall(const cardapi_routine &r, const std::map<std::string, int64_t> &values, const std::string &str)
    : r_(r), storage_(r.nparams), args_(r.nparams), str_(str)
{
    // Scalars first: array lengths read them.
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (p.is_array)
            continue;
        auto &s = storage_[static_cast<size_t>(k)];
        // Eight bytes are enough for the widest scalar, a double, and for a 64-bit function
        // pointer.
        s.assign(8, 0);
        auto it = values.find(p.name);
        if (p.kind == CARDAPI_CB) {
            cardapi_callback cb = traceCallback;
            std::memcpy(s.data(), &cb, sizeof cb);
        } else if (p.kind == CARDAPI_CB_CARD) {
            cardapi_card_callback cb = traceCardCallback;
            std::memcpy(s.data(), &cb, sizeof cb);
        } else if (p.kind != CARDAPI_STR) {
            put(p.kind, s.data(),
                p.kind == CARDAPI_F64 && it == values.end() ? 2
                : it != values.end()                        ? it->second
                                                            : 3);
        }
        args_[static_cast<size_t>(k)] = p.kind == CARDAPI_STR ? static_cast<void *>(str_.data()) : s.data();
    }
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        if (!p.is_array)
            continue;
        // Reads the length through args_, which the first loop has filled for the scalars.
        const uint32_t n = trace::arrayLength(r, k, args_.data());
        const size_t size = static_cast<size_t>(cardapi_elem_size(p.kind));
        auto &s = storage_[static_cast<size_t>(k)];
        // The extra byte keeps the vector non-empty, so an array of length 0 still has a non-null
        // pointer and is not recorded as null.
        s.assign(n * size + 1, 0);
        // Copies at most n - 1 characters into the zeroed buffer, so a terminator stays within the
        // n bytes: a length of 3 gives "te".
        if (p.kind == CARDAPI_TEXT)
            std::memcpy(s.data(), "text", std::min<size_t>(n ? n - 1 : 0, 4));
        else
            for (uint32_t i = 0; i < n; ++i)
                put(p.kind, s.data() + i * size, i + 1);
        args_[static_cast<size_t>(k)] = s.data();
    }
}

cardlib::CallRecord FakeCall::record(int16_t status, bool missing) const
{
    // Valid only for a routine that lies in cardapi_routines, as those from routine() do.
    const int id = static_cast<int>(&r_ - cardapi_routines);
    return {id, &r_, args_.data(), status, missing, 1500.0, 12.25, false};
}

void *FakeCall::arg(const std::string &name) const
{
    for (int k = 0; k < r_.nparams; ++k)
        if (name == r_.params[k].name)
            return args_[static_cast<size_t>(k)];
    throw std::runtime_error("no parameter " + name);
}

} // namespace trace_test
