/*
 * Turns routine calls into length-prefixed messages and back, and moves those messages over
 * sockets. The sender packs its argument pointers with encodeCall; the receiver reads a frame, and
 * Call::decode checks it against the routine table and copies the arguments into one buffer, which
 * the accessors read and write until encodeReply sends the out values back for decodeReply to
 * store. Both ends size arguments with the same helpers and the same table, so a change to a count
 * or size rule has to hold for both directions. Decoding checks the whole input before it uses it,
 * and a Call has a routine set only after its arguments were accepted.
 */
#include "wire.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace wire {

// The integer is copied in the host's byte order, without conversion, so both ends must share it.
void putU32(std::vector<uint8_t> &v, uint32_t x)
{
    uint8_t b[4];
    std::memcpy(b, &x, 4);
    v.insert(v.end(), b, b + 4);
}

void putU16(std::vector<uint8_t> &v, uint16_t x)
{
    uint8_t b[2];
    std::memcpy(b, &x, 2);
    v.insert(v.end(), b, b + 2);
}

// memcpy allows p to have any alignment, which matters as fields follow names and data of odd
// length. The caller checks that 4 bytes are there.
uint32_t getU32(const uint8_t *p)
{
    uint32_t x;
    std::memcpy(&x, p, 4);
    return x;
}

uint16_t getU16(const uint8_t *p)
{
    uint16_t x;
    std::memcpy(&x, p, 2);
    return x;
}

// Widens by the kind's own sign: the bytes FF FF read as -1 for CARDAPI_I16 and 65535 for
// CARDAPI_U16. Kinds without a case, CARDAPI_F64 among them, give 0, so callers handle doubles
// before coming here.
static int64_t readScalar(int kind, const void *p)
{
    switch (kind) {
    case CARDAPI_U8:
        return *static_cast<const uint8_t *>(p);
    case CARDAPI_I16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case CARDAPI_U16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case CARDAPI_I32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case CARDAPI_U32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

// A double as an integer argument: NaN reads as 0 and the rest saturates, as
// a plain conversion of a value beyond the integer's range is undefined and
// the double may come from another process.
static int64_t toInteger(double d)
{
    if (std::isnan(d))
        return 0;
    // The literal rounds up to 2^63 as a double, which no int64_t can hold, hence >= here. Below,
    // -2^63 is exactly INT64_MIN and converts normally, hence the strict <.
    if (d >= 9223372036854775807.0) // 2^63
        return INT64_MAX;
    if (d < -9223372036854775807.0)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

// Integers keep their low bits: 70000 stored in a 16-bit kind becomes 4464. Signed and unsigned
// kinds of one width share a case because the stored bits are the same. A kind without a case
// leaves the target untouched.
static void writeScalar(int kind, void *p, int64_t v)
{
    switch (kind) {
    case CARDAPI_U8:
        *static_cast<uint8_t *>(p) = static_cast<uint8_t>(v);
        break;
    case CARDAPI_I16:
    case CARDAPI_U16: {
        uint16_t x = static_cast<uint16_t>(v);
        std::memcpy(p, &x, 2);
        break;
    }
    case CARDAPI_I32:
    case CARDAPI_U32: {
        uint32_t x = static_cast<uint32_t>(v);
        std::memcpy(p, &x, 4);
        break;
    }
    case CARDAPI_F64: {
        double d = static_cast<double>(v);
        std::memcpy(p, &d, 8);
        break;
    }
    default:
        break;
    }
}

// The count the caller's arguments imply, used both to send a call and to check its reply. A null
// argument counts 0 elements and a string counts its characters without the NUL.
int64_t elementCount(const cardapi_routine &r, int k, void *const *args)
{
    const cardapi_param &p = r.params[k];
    if (p.kind == CARDAPI_STR) {
        const char *s = static_cast<const char *>(args[k]);
        return s ? static_cast<int64_t>(std::strlen(s)) : 0;
    }
    // args[k] is the address of the function pointer, so both levels are tested; the count merely
    // says whether a callback was given.
    if (cardapi_is_callback(p.kind))
        return args[k] && *static_cast<void *const *>(args[k]) ? 1 : 0;
    if (!p.is_array)
        return args[k] ? 1 : 0;
    if (p.len_param < 0)
        return args[k] ? p.fixed_len : 0;
    const cardapi_param &lp = r.params[p.len_param];
    // The length comes from another argument plus a constant: a length argument of 2 with len_add
    // 1 gives 3 elements. A negative result becomes 0, as it does in decodeArgs, so both ends
    // agree.
    int64_t n = readScalar(lp.kind, args[p.len_param]) + p.len_add;
    return (n < 0 || !args[k]) ? 0 : n;
}

static bool carriesInData(const cardapi_param &p)
{
    // An out argument sends its count alone, which tells the receiver how much room to make. A
    // callback is also only a count, since a function address means nothing in another process.
    return p.dir != CARDAPI_OUT && !cardapi_is_callback(p.kind);
}

static size_t dataBytes(const cardapi_param &p, uint64_t count)
{
    return p.kind == CARDAPI_STR ? static_cast<size_t>(count)
                                 : static_cast<size_t>(count) * static_cast<size_t>(cardapi_elem_size(p.kind));
}

// Room the daemon gives one argument: 8-byte aligned, +1 keeps strings NUL-terminated.
static size_t slotBytes(size_t bytes)
{
    // Even an empty argument gets a slot: 0 and 7 bytes take 8, while 8 bytes take 16 because of
    // the extra one.
    return (bytes + 1 + 7) & ~size_t(7);
}

// Length field of the reply to a call: type, status, then count and data of
// every out and in-out argument.
static size_t replyHead()
{
    // The 4-byte length prefix is left out, so the sum compares directly with kMaxMessage.
    return 2 + 2;
}
static size_t replyArg(size_t bytes)
{
    return 4 + bytes;
}

// id indexes cardapi_routines without a check, so it must come from that table.
bool encodeCall(int id, void *const *args, std::vector<uint8_t> &out)
{
    return encodeCall(cardapi_routines[id], args, out);
}

// On false, out holds a partly built message with a zero length and must not be sent.
bool encodeCall(const cardapi_routine &r, void *const *args, std::vector<uint8_t> &out)
{
    out.clear();
    // Placeholder for the length, which is known only once the arguments are in and is patched at
    // the end.
    putU32(out, 0);
    putU16(out, kCall);
    size_t nlen = std::strlen(r.name);
    out.push_back(static_cast<uint8_t>(nlen));
    out.insert(out.end(), r.name, r.name + nlen);
    out.push_back(r.nparams);
    // The daemon refuses a request or a reply beyond kMaxMessage; refuse the
    // same here, before sending.
    size_t reply = replyHead();
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        int64_t n = elementCount(r, k, args);
        // Tested before the multiplication and the cast to 32 bits below, so neither works on a
        // huge count.
        if (n > kMaxMessage)
            return false;
        size_t bytes = dataBytes(p, static_cast<uint64_t>(n));
        if (p.dir != CARDAPI_IN)
            reply += replyArg(bytes);
        // The 6 bytes are this argument's kind, direction and count. The limit is raised by 4
        // because out also holds the length prefix, which the limit does not count.
        if (reply > kMaxMessage || out.size() + 6 + (carriesInData(p) ? bytes : 0) > kMaxMessage + 4)
            return false;
        out.push_back(p.kind);
        out.push_back(p.dir);
        putU32(out, static_cast<uint32_t>(n));
        // A null argument has 0 bytes and is skipped here, so its pointer is never read.
        if (carriesInData(p) && bytes) {
            const uint8_t *src = static_cast<const uint8_t *>(args[k]);
            out.insert(out.end(), src, src + bytes);
        }
    }
    uint32_t len = static_cast<uint32_t>(out.size() - 4);
    std::memcpy(out.data(), &len, 4);
    return true;
}

int16_t decodeReply(int id, void *const *args, const uint8_t *p, size_t n)
{
    return decodeReply(cardapi_routines[id], args, p, n);
}

// p starts at the status, after the length and type. A reply that does not fit the call gives
// kBadRequest, the same value as a refusal by the other end, so the caller cannot tell the two
// apart.
int16_t decodeReply(const cardapi_routine &r, void *const *args, const uint8_t *p, size_t n)
{
    if (n < 2)
        return kBadRequest;
    int16_t status;
    std::memcpy(&status, p, 2);
    // A refusal carries the status alone, whatever the routine's outs.
    if (n == 2 && status == kBadRequest)
        return status;
    // The whole reply is checked before any out value is written: a reply
    // that does not match leaves the caller's variables as they were.
    size_t at = 2;
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &pa = r.params[k];
        if (pa.dir == CARDAPI_IN)
            continue;
        if (at + 4 > n)
            return kBadRequest;
        uint32_t cnt = getU32(p + at);
        at += 4;
        size_t bytes = dataBytes(pa, cnt);
        // The test before it keeps at within n, so n - at cannot wrap. Requiring the count the
        // caller's own arguments imply keeps the copy below inside the caller's variables.
        if (bytes > n - at || cnt != static_cast<uint64_t>(elementCount(r, k, args)))
            return kBadRequest;
        at += bytes;
    }
    // Bytes left over mean the two ends disagree on the layout, even if each argument parsed.
    if (at != n)
        return kBadRequest;
    at = 2;
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &pa = r.params[k];
        if (pa.dir == CARDAPI_IN)
            continue;
        // The size is taken from the reply and not from elementCount again: the copies in this
        // loop may already have changed a length argument that is itself in-out.
        size_t bytes = dataBytes(pa, getU32(p + at));
        at += 4;
        if (bytes)
            std::memcpy(args[k], p + at, bytes);
        at += bytes;
    }
    return status;
}

// p starts at the name length, after the message type. On failure why holds the text for the log
// and routine is null, but id keeps the index found if only the arguments were refused.
bool Call::decode(const uint8_t *p, size_t n, std::string &why)
{
    routine = nullptr;
    id = -1;
    // Requires the length byte, the name and the argument count byte, so decodeArgs can read its
    // first byte without a test. A name length of 30 with 2 characters behind it stops here.
    if (n < 1 || 1 + size_t(p[0]) + 1 > n) {
        why = "truncated call";
        return false;
    }
    std::string name(reinterpret_cast<const char *>(p + 1), p[0]);
    // The lookup takes a C string: a NUL inside would cut the name short.
    id = name.find('\0') == std::string::npos ? cardapi_find(name.c_str()) : -1;
    if (id < 0) {
        // A name can be 255 bytes long; the log gets at most 64 of them.
        why = "unknown routine '" + name.substr(0, 64) + "'";
        return false;
    }
    routine = &cardapi_routines[id];
    return decodeArgs(p, n, 1 + name.size(), name, why);
}

// Same steps for a caller's own table. id is then an index into that table, and routine points
// into it, so the table must outlive the use of this call.
bool Call::decode(const uint8_t *p, size_t n, std::string &why, std::span<const cardapi_routine> table)
{
    routine = nullptr;
    id = -1;
    if (n < 1 || 1 + size_t(p[0]) + 1 > n) {
        why = "truncated call";
        return false;
    }
    std::string name(reinterpret_cast<const char *>(p + 1), p[0]);
    // The comparison covers the full length of name, so a name with a NUL inside matches no entry
    // and needs no separate test.
    for (size_t i = 0; i < table.size() && id < 0; ++i)
        if (name == table[i].name)
            id = static_cast<int>(i);
    if (id < 0) {
        why = "unknown routine '" + name.substr(0, 64) + "'";
        return false;
    }
    routine = &table[static_cast<size_t>(id)];
    return decodeArgs(p, n, 1 + name.size(), name, why);
}

bool Call::decodeArgs(const uint8_t *p, size_t n, size_t at, const std::string &name, std::string &why)
{
    const cardapi_routine &r = *routine;
    // Cleared while r keeps the entry, so that each early return below leaves the call without a
    // routine.
    routine = nullptr;
    int nargs = p[at++];
    if (nargs != r.nparams || nargs > kMaxParams) {
        why = name + ": " + std::to_string(nargs) + " arguments, expected " + std::to_string(r.nparams);
        return false;
    }
    // First pass: validate and size; the buffer is laid out with 8-byte alignment.
    size_t total = 0, reply = replyHead();
    size_t scan = at;
    for (int k = 0; k < nargs; ++k) {
        const cardapi_param &pa = r.params[k];
        // Ensures the 6 header bytes are there and, with them, that n - scan further down cannot
        // wrap.
        if (scan + 6 > n) {
            why = name + ": truncated at argument " + std::to_string(k);
            return false;
        }
        if (p[scan] != pa.kind || p[scan + 1] != pa.dir) {
            why = name + ": argument " + std::to_string(k) + " has the wrong kind or direction";
            return false;
        }
        uint32_t cnt = getU32(p + scan + 2);
        scan += 6;
        // Comes before the count is multiplied by the element size. It also bounds out arguments,
        // whose count has no data in the message to be measured against.
        if (cnt > kMaxMessage) {
            why = name + ": argument " + std::to_string(k) + " length beyond the message";
            return false;
        }
        // A count of 0 passes: it is how a null pointer for a scalar arrives.
        if (!pa.is_array && pa.kind != CARDAPI_STR && cnt > 1) {
            why = name + ": scalar argument " + std::to_string(k) + " with several elements";
            return false;
        }
        size_t bytes = dataBytes(pa, cnt);
        if (carriesInData(pa)) {
            if (bytes > n - scan) {
                why = name + ": argument " + std::to_string(k) + " length beyond the message";
                return false;
            }
            scan += bytes;
        }
        // In data is bounded by the message; out data by what a reply may carry.
        if (pa.dir != CARDAPI_IN)
            reply += replyArg(bytes);
        // Checked inside the loop so that one argument's oversize out data is refused before it
        // adds to the buffer's size; the buffer is allocated only after the loop.
        if (reply > kMaxMessage) {
            why = name + ": reply beyond the message limit";
            return false;
        }
        args_[k].count = cnt;
        args_[k].offset = static_cast<uint32_t>(total);
        total += slotBytes(bytes);
    }
    if (scan != n) {
        why = name + ": trailing bytes after the arguments";
        return false;
    }
    // Zero filling gives out arguments a defined start value and supplies the NUL behind each
    // string. It also clears what an earlier call left in the buffer.
    buf_.assign(total, 0);
    // Second pass: walks the same bytes with at as the first did with scan. The limits were
    // settled there, so nothing is tested again.
    for (int k = 0; k < nargs; ++k) {
        const cardapi_param &pa = r.params[k];
        uint32_t cnt = getU32(p + at + 2);
        at += 6;
        size_t bytes = dataBytes(pa, cnt);
        if (carriesInData(pa)) {
            if (bytes)
                std::memcpy(buf_.data() + args_[k].offset, p + at, bytes);
            at += bytes;
        }
    }
    // Set before the length check because in() looks up the argument's kind through routine.
    routine = &r;
    // Array lengths must agree with their length arguments.
    for (int k = 0; k < nargs; ++k) {
        const cardapi_param &pa = r.params[k];
        if (!pa.is_array)
            continue;
        // A fixed-length array must match exactly: 11 elements where fixed_len is 12 are refused.
        // A null array arrives with 0 elements and so passes only if its length is 0 too.
        int64_t want = pa.len_param < 0 ? pa.fixed_len : in(pa.len_param) + pa.len_add;
        if (want < 0)
            want = 0;
        if (static_cast<int64_t>(args_[k].count) != want) {
            why = name + ": argument " + std::to_string(k) + " has " + std::to_string(args_[k].count) +
                  " elements, its length says " + std::to_string(want);
            routine = nullptr;
            return false;
        }
    }
    return true;
}

// An index out of range or a null argument reads as 0, so a routine's code need not test for
// either first.
int64_t Call::in(int k) const
{
    if (k < 0 || k >= nargs() || args_[k].count == 0)
        return 0;
    int kind = routine->params[k].kind;
    if (kind == CARDAPI_F64)
        return toInteger(f64(k));
    return readScalar(kind, data(k));
}

double Call::f64(int k) const
{
    if (k < 0 || k >= nargs() || args_[k].count == 0)
        return 0;
    // Hands other kinds to in(), which comes back here only for CARDAPI_F64, so the two cannot
    // call each other without end. at with atF and set with setF divide the work the same way.
    if (routine->params[k].kind != CARDAPI_F64)
        return static_cast<double>(in(k));
    double d;
    std::memcpy(&d, data(k), 8);
    return d;
}

// Returns a view without copying, so it must not be used after the call is decoded again or
// destroyed. Its length is the announced count and leaves out the NUL.
std::string_view Call::str(int k) const
{
    if (k < 0 || k >= nargs() || routine->params[k].kind != CARDAPI_STR)
        return {};
    return {reinterpret_cast<const char *>(data(k)), args_[k].count};
}

// Does nothing for a null argument, so optional outs need no test. The direction is not checked: a
// write to a pure in argument changes this copy only, as encodeReply leaves it out.
void Call::out(int k, int64_t v)
{
    if (k < 0 || k >= nargs() || args_[k].count == 0)
        return;
    writeScalar(routine->params[k].kind, data(k), v);
}

void Call::outF(int k, double v)
{
    if (k < 0 || k >= nargs() || args_[k].count == 0)
        return;
    if (routine->params[k].kind == CARDAPI_F64)
        std::memcpy(data(k), &v, 8);
    else
        writeScalar(routine->params[k].kind, data(k), toInteger(v));
}

void Call::outText(int k, std::string_view s)
{
    if (k < 0 || k >= nargs() || routine->params[k].kind != CARDAPI_TEXT || args_[k].count == 0)
        return;
    // One place is kept for the NUL: 10 characters into a count of 8 store 7. The test for a count
    // of 0 above keeps the subtraction from wrapping.
    size_t n = std::min<size_t>(s.size(), args_[k].count - 1);
    std::memcpy(data(k), s.data(), n);
    data(k)[n] = 0;
}

// i is held against the count the caller announced, not the table's length, and reads beyond it
// give 0.
int64_t Call::at(int k, uint32_t i) const
{
    if (k < 0 || k >= nargs() || i >= args_[k].count)
        return 0;
    int kind = routine->params[k].kind;
    if (kind == CARDAPI_F64)
        return toInteger(atF(k, i));
    return readScalar(kind, data(k) + static_cast<size_t>(i) * cardapi_elem_size(kind));
}

double Call::atF(int k, uint32_t i) const
{
    if (k < 0 || k >= nargs() || i >= args_[k].count)
        return 0;
    int kind = routine->params[k].kind;
    if (kind != CARDAPI_F64)
        return static_cast<double>(at(k, i));
    double d;
    std::memcpy(&d, data(k) + static_cast<size_t>(i) * 8, 8);
    return d;
}

// Writes past the announced count are dropped, so a routine cannot spill into the next argument's
// slot.
void Call::set(int k, uint32_t i, int64_t v)
{
    if (k < 0 || k >= nargs() || i >= args_[k].count)
        return;
    int kind = routine->params[k].kind;
    if (kind == CARDAPI_F64) {
        setF(k, i, static_cast<double>(v));
        return;
    }
    writeScalar(kind, data(k) + static_cast<size_t>(i) * cardapi_elem_size(kind), v);
}

void Call::setF(int k, uint32_t i, double v)
{
    if (k < 0 || k >= nargs() || i >= args_[k].count)
        return;
    int kind = routine->params[k].kind;
    if (kind != CARDAPI_F64) {
        set(k, i, toInteger(v));
        return;
    }
    std::memcpy(data(k) + static_cast<size_t>(i) * 8, &v, 8);
}

// Writes the out and in-out arguments in table order with the counts from the request, which
// decodeReply compares with its own.
void Call::encodeReply(int16_t status, std::vector<uint8_t> &out) const
{
    out.clear();
    putU32(out, 0);
    putU16(out, kCall);
    putU16(out, static_cast<uint16_t>(status));
    // Without a routine, as after a refused decode, the reply is the status alone. decodeReply
    // accepts that short form only with kBadRequest.
    for (int k = 0; routine && k < nargs(); ++k) {
        const cardapi_param &pa = routine->params[k];
        if (pa.dir == CARDAPI_IN)
            continue;
        putU32(out, args_[k].count);
        size_t bytes = static_cast<size_t>(args_[k].count) * cardapi_elem_size(pa.kind);
        out.insert(out.end(), data(k), data(k) + bytes);
    }
    uint32_t len = static_cast<uint32_t>(out.size() - 4);
    std::memcpy(out.data(), &len, 4);
}

static void appendValue(std::string &s, const Call &c, int kind, int k, uint32_t i)
{
    // The longest 64-bit integer takes 20 characters with its sign, and %g gives six significant
    // digits, so 32 bytes are enough.
    char b[32];
    if (kind == CARDAPI_F64)
        std::snprintf(b, sizeof b, "%g", c.atF(k, i));
    else
        std::snprintf(b, sizeof b, "%lld", static_cast<long long>(c.at(k, i)));
    s += b;
}

// Text for the log; empty if no routine is set. Before the routine has run, pass false so that
// outs show as a question mark and not as their zero fill: name(a=1, b=>?).
std::string Call::describe(bool withOuts) const
{
    std::string s;
    if (!routine)
        return s;
    s += routine->name;
    s += '(';
    for (int k = 0; k < nargs(); ++k) {
        const cardapi_param &pa = routine->params[k];
        if (k)
            s += ", ";
        s += pa.name;
        s += pa.dir == CARDAPI_IN ? "=" : (pa.dir == CARDAPI_OUT ? "=>" : "<=>");
        if (pa.dir == CARDAPI_OUT && !withOuts) {
            s += '?';
            continue;
        }
        if (pa.kind == CARDAPI_STR) {
            s += '"';
            s += str(k);
            s += '"';
        } else if (cardapi_is_callback(pa.kind)) {
            s += hasCallback(k) ? "callback" : "null";
        } else if (pa.kind == CARDAPI_TEXT) {
            const char *t = reinterpret_cast<const char *>(data(k));
            s += '"';
            // The text may fill its array without a NUL, so the search for the end stops at the
            // count.
            s.append(t, strnlen(t, args_[k].count));
            s += '"';
        } else if (pa.is_array) {
            s += '[';
            // Long arrays show 16 values and then the full count: 20 elements end in ...(20).
            uint32_t shown = std::min<uint32_t>(args_[k].count, 16);
            for (uint32_t i = 0; i < shown; ++i) {
                if (i)
                    s += ' ';
                appendValue(s, *this, pa.kind, k, i);
            }
            if (args_[k].count > shown)
                s += " ...(" + std::to_string(args_[k].count) + ")";
            s += ']';
        } else {
            appendValue(s, *this, pa.kind, k, 0);
        }
    }
    s += ')';
    return s;
}

bool writeAll(int fd, const void *p, size_t n)
{
    const uint8_t *b = static_cast<const uint8_t *>(p);
    while (n) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return, where the default SIGPIPE would end the process.
        ssize_t w = ::send(fd, b, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        b += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// False covers both an error and an end of stream before n bytes; p may then be partly filled.
bool readAll(int fd, void *p, size_t n)
{
    uint8_t *b = static_cast<uint8_t *>(p);
    while (n) {
        ssize_t r = ::recv(fd, b, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        b += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool sendMessage(int fd, uint16_t type, const uint8_t *body, size_t n)
{
    // Header and body are joined first so that they go out in one write and not as a tiny packet
    // followed by the rest.
    std::vector<uint8_t> m;
    m.reserve(6 + n);
    putU32(m, static_cast<uint32_t>(n + 2));
    putU16(m, type);
    if (n)
        m.insert(m.end(), body, body + n);
    return writeAll(fd, m.data(), m.size());
}

// Reads up to n bytes; returns how many arrived before the end of the stream.
static size_t readSome(int fd, uint8_t *b, size_t n)
{
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::recv(fd, b + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    // A short count stands for end of stream and for an error alike; the caller sees only that
    // bytes are lacking.
    return got;
}

// Takes exactly one message and leaves later bytes in the socket. On a close between messages it
// returns false with why untouched, so a caller that passes an empty why can tell that from a
// broken message.
bool readMessage(int fd, uint16_t &type, std::vector<uint8_t> &body, std::string *why)
{
    uint8_t h[6];
    size_t got = readSome(fd, h, 6);
    if (got != 6) {
        // A peer that closes between messages is no fault; one that stops
        // inside a message is.
        if (got && why)
            *why = "truncated message (" + std::to_string(got) + " of 6 header bytes)";
        return false;
    }
    uint32_t len = getU32(h);
    type = getU16(h + 4);
    // Checked before the resize, so a wrong prefix cannot ask for gigabytes. 2 is the smallest
    // length, a type with an empty body.
    if (len < 2 || len > kMaxMessage) {
        if (why)
            *why = "oversize or empty message (" + std::to_string(len) + " bytes)";
        return false;
    }
    body.resize(len - 2);
    got = readSome(fd, body.data(), body.size());
    if (got != body.size()) {
        if (why)
            *why = "truncated message (" + std::to_string(got) + " of " + std::to_string(body.size()) + " bytes)";
        return false;
    }
    return true;
}

// Buffered form of readMessage. The first have_ bytes of buf_ are received data, and the next
// message starts at offset 0. One recv may bring several messages, and the later ones wait in buf_
// for the next call, so a connection must stay with one Reader and not be read by other means in
// between.
bool Reader::next(int fd, uint16_t &type, std::vector<uint8_t> &body, int spinUs, std::string *why)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinUs);
    if (buf_.size() < 65536)
        buf_.resize(65536);
    while (true) {
        if (have_ >= 6) {
            uint32_t len = getU32(buf_.data());
            if (len < 2 || len > kMaxMessage) {
                if (why)
                    *why = "oversize or empty message (" + std::to_string(len) + " bytes)";
                // With a bad length the start of the next message is unknown, so the rest is
                // thrown away; the connection cannot be read on from here.
                have_ = 0;
                return false;
            }
            size_t total = size_t(len) + 4;
            if (have_ >= total) {
                type = getU16(buf_.data() + 4);
                body.assign(buf_.begin() + 6, buf_.begin() + static_cast<long>(total));
                // memmove, as the remaining bytes may overlap their new place at the front.
                std::memmove(buf_.data(), buf_.data() + total, have_ - total);
                have_ -= total;
                return true;
            }
            // Makes room for the whole message. With a full buffer recv would be asked for 0 bytes
            // and return 0, which looks like the end of the stream.
            if (buf_.size() < total)
                buf_.resize(total);
        }
        // Until the deadline recv polls without blocking, trading processor time for a faster
        // wake-up; after it, recv blocks. With spinUs 0 it blocks from the start.
        bool spin = spinUs > 0 && std::chrono::steady_clock::now() < until;
        ssize_t r = ::recv(fd, buf_.data() + have_, buf_.size() - have_, spin ? MSG_DONTWAIT : 0);
        if (r > 0) {
            have_ += static_cast<size_t>(r);
            continue;
        }
        // While polling, EAGAIN only means no data yet. In a blocking recv it means the socket's
        // timeout ran out, and falls through to the end below.
        if (r < 0 && (errno == EINTR || (spin && (errno == EAGAIN || errno == EWOULDBLOCK))))
            continue;
        // End of stream or a timeout: a peer that stops between messages is
        // no fault; one that stops inside a message is.
        if (have_ && why) {
            if (have_ < 6)
                *why = "truncated message (" + std::to_string(have_) + " of 6 header bytes)";
            else
                *why = "truncated message (" + std::to_string(have_ - 6) + " of " +
                       std::to_string(size_t(getU32(buf_.data())) - 2) + " bytes)";
        }
        have_ = 0;
        return false;
    }
}

// Picks the first variable that is set and not empty, then a per-user name under /tmp. Processes
// that are to meet must see the same values, since the socket paths are built from this. The
// directory is named here, not created.
std::string runDir()
{
    if (const char *d = std::getenv("CARDSIM_DIR"); d && *d)
        return d;
    if (const char *x = std::getenv("XDG_RUNTIME_DIR"); x && *x)
        return std::string(x) + "/cardsim";
    return "/tmp/cardsim-" + std::to_string(getuid());
}

std::string cardsSocket(const std::string &dir) { return dir + "/cards.sock"; }
std::string controlSocket(const std::string &dir) { return dir + "/control.sock"; }

} // namespace wire
