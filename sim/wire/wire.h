// The bench's wire format, shared by the stand-in libraries and the daemon.
//
// Every message is a 32-bit length (of what follows) and a 16-bit type.
// A call carries the routine's name and every argument with its kind,
// direction and element count; in and in-out data follow, out data do not.
// The reply carries the status and the data of every out and in-out argument.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardapi/desc.h"

namespace wire {

enum MsgType : uint16_t {
    kCall = 1,       // routine call -> status + outs
    kWaitEvents = 2, // notification connection: wait for interrupts -> event list
    kHello = 3,      // pid and library file of the connection
    kControl = 4,    // control client: text command -> text reply
};

constexpr uint32_t kMaxMessage = 16u << 20; // 16 MiB, room for 8 MiB arrays
constexpr int kMaxParams = 40;

// Statuses the stand-ins return when no reply could be had.
constexpr int16_t kNoBench = -1;     // daemon absent, died or timed out
constexpr int16_t kTooLarge = -2;    // a request beyond kMaxMessage
constexpr int16_t kBadRequest = -3;  // the daemon refused the request
constexpr int16_t kNotModelled = -4; // the bench knows the routine but plays no model for it

// Number of elements the argument occupies, from the descriptor and the
// caller's argument pointers (the length argument's value where there is one).
int64_t elementCount(const cardapi_routine &r, int k, void *const *args);

// Encodes a call. Returns false when it or its reply would exceed kMaxMessage.
bool encodeCall(int id, void *const *args, std::vector<uint8_t> &out);
bool encodeCall(const cardapi_routine &r, void *const *args, std::vector<uint8_t> &out);

// Decodes a reply into the caller's out arguments. Returns the status, or
// kBadRequest when the reply does not match the call.
int16_t decodeReply(int id, void *const *args, const uint8_t *p, size_t n);
int16_t decodeReply(const cardapi_routine &r, void *const *args, const uint8_t *p, size_t n);

// The daemon's view of one decoded call: every argument's data in one
// buffer, in values copied, out values zeroed.
class Call {
  public:
    int id = -1;
    const cardapi_routine *routine = nullptr;

    // Decodes a call body against the generated routine tables; on failure
    // returns false and says why.
    bool decode(const uint8_t *p, size_t n, std::string &why);
    // The same against another table (routines looked up by name; id is the
    // index in it), so that every parameter kind can be exercised.
    bool decode(const uint8_t *p, size_t n, std::string &why, std::span<const cardapi_routine> table);

    int nargs() const { return routine ? routine->nparams : 0; }
    // Bytes the arguments occupy.
    size_t dataSize() const { return buf_.size(); }
    uint32_t count(int k) const { return args_[k].count; }
    // Integer scalar of any width (in or in-out); 0 when absent.
    int64_t in(int k) const;
    double f64(int k) const;
    std::string_view str(int k) const;
    bool hasCallback(int k) const { return args_[k].count != 0; }

    // Out scalars (any integer kind is stored at its own width).
    void out(int k, int64_t v);
    void outF(int k, double v);
    // Copies a text into an out text buffer, cut to its size, NUL-terminated.
    void outText(int k, std::string_view s);

    // Element access of arrays (in, out or in-out), indices checked.
    int64_t at(int k, uint32_t i) const;
    double atF(int k, uint32_t i) const;
    void set(int k, uint32_t i, int64_t v);
    void setF(int k, uint32_t i, double v);

    void encodeReply(int16_t status, std::vector<uint8_t> &out) const;
    // Human-readable arguments for the call log: in values, then "=>" outs.
    std::string describe(bool withOuts) const;

  private:
    struct Arg {
        uint32_t count = 0;
        uint32_t offset = 0;
    };
    uint8_t *data(int k) { return buf_.data() + args_[k].offset; }
    const uint8_t *data(int k) const { return buf_.data() + args_[k].offset; }
    bool decodeArgs(const uint8_t *p, size_t n, size_t at, const std::string &name, std::string &why);
    std::vector<uint8_t> buf_;
    Arg args_[kMaxParams];
};

// Little helpers for building and reading messages.
void putU32(std::vector<uint8_t> &v, uint32_t x);
void putU16(std::vector<uint8_t> &v, uint16_t x);
uint32_t getU32(const uint8_t *p);
uint16_t getU16(const uint8_t *p);

// Blocking I/O of whole messages on a stream socket. readMessage fills type
// and body; it refuses (returns false) a length beyond kMaxMessage.
bool writeAll(int fd, const void *p, size_t n);
bool readAll(int fd, void *p, size_t n);
bool sendMessage(int fd, uint16_t type, const uint8_t *body, size_t n);
bool readMessage(int fd, uint16_t &type, std::vector<uint8_t> &body, std::string *why = nullptr);

// Reads whole messages from one stream socket with as few system calls as
// possible: whatever the socket holds is taken in one receive, and a reader
// may poll without blocking for a while before it sleeps, so that a reply
// that follows within microseconds costs no sleep and wake-up.
class Reader {
  public:
    // Fails at the end of the stream, on a timeout, or on a malformed or
    // truncated message (then why says so, when given).
    bool next(int fd, uint16_t &type, std::vector<uint8_t> &body, int spinUs = 0, std::string *why = nullptr);
    void reset() { have_ = 0; }

  private:
    std::vector<uint8_t> buf_;
    size_t have_ = 0;
};

// The bench's run directory and socket paths.
std::string runDir();
std::string cardsSocket(const std::string &dir);
std::string controlSocket(const std::string &dir);

} // namespace wire
