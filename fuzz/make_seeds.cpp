// Writes the fuzz targets' seed corpora with the project's own encoders:
// valid messages as the stand-ins and the tests build them, and every case
// of the card socket's malformed-request table.
//   fuzz_make_seeds OUT_DIR   (one folder per target below OUT_DIR)
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "abi/j904_endpoint.h"
#include "bench.h"
#include "caller_args.h"
#include "config/bus_config.h"
#include "raw_requests.h"
#include "wire.h"

namespace {

using namespace wire::raw;
namespace fs = std::filesystem;

// Set once by main from the command line, before the seed functions run; the paths they write to
// start from it.
fs::path g_out;

// Stores one seed as OUT_DIR/target/name. An existing file is truncated, so a second run replaces
// the seeds, and two seeds with the same name in one target would leave only the later one.
void write(const std::string &target, const std::string &name, const Bytes &b)
{
    // An existing folder is no error here. A folder that cannot be made throws, and nothing in
    // this program catches it, so the run ends there.
    fs::create_directories(g_out / target);
    std::ofstream f(g_out / target / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A row's name as a file name: lower case, words joined by '-'.
std::string seedName(std::string name)
{
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    // Only spaces and letters change, so the other characters of a row's name must already be fit
    // for a file name: "Bad Length" gives "bad-length".
    for (char &c : name)
        c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Takes its left operand by value and appends to that copy, so a message used in several seeds
// stays unchanged and calls can be nested to build a stream from left to right.
Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A plausible caller of routine r: lengths 2, other numbers their place + 1,
// a relative path for a text, a handler for a callback.
fuzz::CallerArgs callerOf(const cardapi_routine &r)
{
    // Keeps a reference to r, so r must outlive the result; the callers here pass entries of the
    // global routine table.
    fuzz::CallerArgs a(r);
    for (int k = 0; k < r.nparams; ++k) {
        const cardapi_param &p = r.params[k];
        // putText sizes the buffer, ends it with a NUL and sets the pointer, so a string argument
        // needs no allocate call.
        if (p.kind == CARDAPI_STR) {
            a.putText(k, "bench.log");
            continue;
        }
        // Nothing in an argument's own description says that it is a length. It is one when some
        // array argument names its index in len_param, so the whole parameter list is searched.
        bool isLength = false;
        for (int j = 0; j < r.nparams; ++j)
            isLength = isLength || (r.params[j].is_array && r.params[j].len_param == k);
        // The element count has to agree with the 2 stored in the length argument below. An array
        // with len_add 1 gets 3 elements for a length of 2, one with a fixed length gets
        // fixed_len, and a scalar gets one.
        uint32_t n = 1;
        if (p.is_array)
            n = static_cast<uint32_t>(p.len_param < 0 ? p.fixed_len : 2 + p.len_add);
        // The count of 1 makes allocate store a real handler; a count of 0 would store a null one.
        a.allocate(k, cardapi_is_callback(p.kind) ? 1 : n);
        // The handler is already in place, and a text buffer keeps the zeros from allocate, so it
        // starts as an empty string.
        if (cardapi_is_callback(p.kind) || p.kind == CARDAPI_TEXT)
            continue;
        // Different values per argument and element make a mix-up of places visible: argument 2
        // holds 3, 4, 5 as an integer array, and 3.5 in each element as a double. A length
        // argument holds 2, whatever its place.
        for (uint32_t i = 0; i < n; ++i) {
            if (p.kind == CARDAPI_F64)
                a.putF(k, i, 1.5 + k);
            else
                a.put(k, i, isLength ? 2 : k + 1 + static_cast<int64_t>(i));
        }
    }
    // The pointers inside the result point at the heap buffers of its own vectors. They stay valid
    // because the object is built in place or moved; a copy would still point into the buffers of
    // the original.
    return a;
}

// Encodes each routine of the table from callerOf's arguments, then adds one multi-message stream
// and the malformed requests, all as inputs of the same target.
void wireCallSeeds()
{
    // Every routine as its stand-in sends it.
    for (int id = 0; id < cardapi_routine_count; ++id) {
        const cardapi_routine &r = cardapi_routines[id];
        fuzz::CallerArgs a = callerOf(r);
        Bytes m;
        // A routine that encodeCall turns down gets no seed. The name is joined without a
        // separator, so _RVK_01_get_cycle_time becomes call_RVK_01_get_cycle_time.
        if (wire::encodeCall(r, a.ptrs(), m))
            write("wire_call", std::string("call") + r.name, m);
    }
    // A connection's stream: introduction, calls, a wait for events.
    const Bytes good = frame(wire::kCall, callBody("_RVK_01_get_cycle_time", cycleTimeArgs()));
    // The introduction comes first, as a client opens its connection, and the same call follows
    // twice, so that one input also covers a second request on a connection already in use.
    write("wire_call", "stream",
          cat(cat(cat(frame(wire::kHello, helloBody(4242)), good), good), frame(wire::kWaitEvents, {})));

    // The malformed-request table of the card socket, row by row.
    for (const MalformedRequest &row : malformedRequests())
        write("wire_call", "malformed-" + seedName(row.name), row.bytes);
}

// Per routine: its number, the caller's lengths (2 each), and the daemon's
// reply with a value in every out element.
void wireReplySeeds()
{
    // Gets each reply by playing both sides: the caller's arguments are encoded, decoded again as
    // a call, given out values and encoded as a reply. A routine that fails at either of the first
    // two steps has no reply seed.
    for (int id = 0; id < cardapi_routine_count; ++id) {
        const cardapi_routine &r = cardapi_routines[id];
        fuzz::CallerArgs a = callerOf(r);
        Bytes m;
        if (!wire::encodeCall(r, a.ptrs(), m))
            continue;
        // decode takes the message without its first 6 bytes; the same number is cut from the
        // reply further down.
        wire::Call call;
        std::string why;
        if (!call.decode(m.data() + 6, m.size() - 6, why))
            continue;
        // The direction test sits in the loop condition, so an in argument runs zero times while
        // out and in-out arguments are filled. Element 2 of argument 1 gets 100.25 + 1 + 2 =
        // 103.25.
        for (int k = 0; k < r.nparams; ++k)
            for (uint32_t i = 0; r.params[k].dir != CARDAPI_IN && i < call.count(k); ++i)
                call.setF(k, i, 100.25 + k + i);
        Bytes reply;
        call.encodeReply(0, reply);
        // The cast fixes the routine number at 16 bits in the seed, whatever the type of id.
        Bytes seed = le(static_cast<uint16_t>(id));
        for (int k = 0; k < r.nparams; ++k) {
            // The same search as in callerOf, and the byte pushed is the same 2 that callerOf
            // stores. The two must change together, or the reply would hold a different number of
            // elements than the lengths in front of it announce.
            bool isLength = false;
            for (int j = 0; j < r.nparams; ++j)
                isLength = isLength || (r.params[j].is_array && r.params[j].len_param == k);
            if (isLength)
                seed.push_back(2);
        }
        // A seed is thus the routine number, one byte per length argument in parameter order, and
        // the reply without its first 6 bytes.
        write("wire_reply", std::string("reply") + r.name, cat(seed, Bytes(reply.begin() + 6, reply.end())));
        // Uses routine 0's prefix, but has the refusal status alone in place of a reply body, with
        // no values after it.
        if (id == 0)
            write("wire_reply", "refusal", cat(seed, le(wire::kBadRequest)));
    }
}

// Copies the characters only; no terminating NUL gets into the seed.
Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// The default bench, the tests' small bench, and entries that use every key.
void benchFileSeeds()
{
    write("bench_file", "default", text(sim::Bench::defaultBenchText()));
    write("bench_file", "small", text(R"({
      "motion_cards": [
        {"card_no": 0, "version": 100, "dio_in": "0x55", "slaves": [
          {"node": 1, "kind": "T2", "version": 2},
          {"node": 3, "kind": "HX1PY", "socket": 2, "module_version": 7},
          {"node": 4, "kind": "NL-4PX-Mode2"}
        ]},
        {"card_no": 1, "version": 130, "task_time_us": 2000, "slaves": [
          {"node": 2, "kind": "NL-4AI"},
          {"node": 12, "kind": "T2"}
        ]}
      ],
      "second_cards": [ {"card_no": 0, "version": 300}, {"card_no": 3, "version": 310} ],
      "dio_cards": [],
      "clock": {"mode": "manual"}
    })"));
    // Numbers appear both plain and as hexadecimal strings ("version" is "0x60" on the card and 3
    // on a slave), and a limit appears both as a number and as null. A key added to the bench
    // reader belongs here too if the seed is to keep using every key.
    write("bench_file", "every-key", text(R"({
      "motion_cards": [
        {"card_no": 2, "version": "0x60", "task_time_us": 500, "boot_fails": false, "bus_init_error": 0,
         "ring_error": 0, "version_error": 0, "dio_in": 3, "extra_node_bits": 0, "slaves": [
          {"node": 5, "device_type": "0x04020192", "identity": "0x6000", "version": 3, "present": true,
           "firmware": 12003, "pulses_per_rev": 10000, "home": 500, "pel": 100000, "mel": null,
           "soft_plus": 90000, "soft_minus": -90000, "following_limit": 5000, "di": 8},
          {"node": 6, "kind": "HX1PW", "socket": 6, "module_fault": 0, "module_version": 2}
        ]}
      ],
      "second_cards": [ {"card_no": 1, "version": 300, "initial_status": 26} ],
      "dio_cards": [
        {"instance": 0, "card_no": 0, "hardware_id": 2308, "fpga_version": 33, "fpga_test_version": 5,
         "inputs": 15, "outputs": 0, "loopback": true,
         "faults": {"empty_window": false, "list_count": 2, "pcr_refuse": false, "no_irq": false}},
        {"instance": 3, "card_no": 1, "wiring": [{"from": "pwm1", "to": "counter3"}, {"from": "pulse0", "to": "in40"},
         {"from": "out63", "to": "counter7"}]}
      ],
      "clock": {"mode": "stepped", "quantum_us": 1000}
    })"));
    // Nodes 2 and 4 are wired to nodes 3 and 5, which come later in the list, so the seed includes
    // references to slaves not yet read at that point. The module sockets are out of order (0, 15,
    // 3), and node 5 has an empty module list.
    write("bench_file", "modules", text(R"({
      "motion_cards": [
        {"card_no": 1, "slaves": [
          {"node": 2, "kind": "NL-4AI", "noise_seed": 7, "conversion_time": 2, "channels": [
            {"wired_to": 3, "ao_channel": 1, "noise": 0.01},
            {"signal": "square", "level": 1, "amplitude": 2, "frequency": 50, "noise": 0.2},
            {"signal": "ramp", "amplitude": 10, "frequency": 0.5},
            {"signal": "constant", "level": -3}
          ]},
          {"node": 3, "kind": "NL-4AO"},
          {"node": 4, "kind": "HX1SR", "wired_to": 5, "module_counts": [5, -1], "modules": [
            {"socket": 0, "type": "output"}, {"socket": 15, "type": "input"}, {"socket": 3, "type": "output"}
          ]},
          {"node": 5, "kind": "HX1SR", "modules": []}
        ]}
      ]
    })"));
    // This and the next two are well-formed JSON, so they get past the parser and a refusal can
    // come only from Bench::load. The target then compares the bench with its untouched state.
    write("bench_file", "refused-unknown-key", text(R"({"dio_cards": [{"instance": 0, "loopbak": true}]})"));
    write("bench_file", "refused-instance", text(R"({"dio_cards": [{"instance": 16}]})"));
    write("bench_file", "refused-wire", text(R"({"dio_cards": [{"wiring": [{"from": "pwm4", "to": "in0"}]}]})"));
}

// Command lines as the control client sends them: arguments separated by
// NUL, one command per line.
Bytes commands(std::initializer_list<std::vector<std::string>> list)
{
    // The separators carry the structure, so an argument must contain neither a newline nor a NUL.
    // This is why the JSON given to load-json is written as single-line literals that the compiler
    // joins.
    Bytes b;
    for (const auto &args : list) {
        // The newline goes between commands and not after the last one, which would add an empty
        // command to the input.
        if (!b.empty())
            b.push_back('\n');
        for (size_t i = 0; i < args.size(); ++i) {
            // A NUL likewise stands only between arguments: {"dio", "show"} becomes dio, NUL,
            // show. An empty last argument would be lost, because the target's split drops an
            // empty remainder at the end of a line.
            if (i)
                b.push_back(0);
            b.insert(b.end(), args[i].begin(), args[i].end());
        }
    }
    return b;
}

void controlSeeds()
{
    // The lines of a row run in order against one daemon, so a setting comes before the advance or
    // show that makes its effect visible. The target starts with a manual clock, where model time
    // waits for an advance, and it runs at most six lines of an input.
    const std::pair<const char *, Bytes> rows[] = {
        {"show", commands({{"show"}, {"time"}, {"log", "20"}, {"help"}})},
        {"clock-stepped", commands({{"clock", "stepped", "1ms"}, {"advance", "10ms"}, {"time"}})},
        {"set-slave", commands({{"set", "slave", "0", "1", "home", "500"},
                                {"set", "slave", "0", "1", "pel", "none"},
                                {"set", "slave", "0", "2", "identity", "0x6030"},
                                {"advance", "5ms"}})},
        {"set-card", commands({{"set", "card", "0", "cycle_irq_nodes", "0xFFF"},
                               {"set", "card", "1", "task_time_us", "500"},
                               {"advance", "2ms"}})},
        {"set-n750", commands({{"set", "n750", "0", "initial_status", "26"}, {"irq-axis", "0", "1", "5"}})},
        {"faults", commands({{"fault", "alarm", "0", "1", "4660"},
                             {"fault", "stall", "0", "1", "on", "0"},
                             {"fault", "boot", "1", "on"},
                             {"fault", "coupler", "1", "9", "3"},
                             {"fault", "drop", "0", "12"},
                             {"fault", "duplicate", "1", "0"},
                             {"fault", "ring", "0", "5"}})},
        {"irq", commands({{"irq", "0", "1"}, {"irq", "0", "3", "7"}})},
        {"dio-inputs", commands({{"dio", "in", "0", "0x0F"}, {"dio", "irq", "0", "2"}, {"dio", "show"}})},
        {"dio-wiring", commands({{"dio", "wire", "0", "pwm1", "counter3"}, {"dio", "unwire", "0", "in5"}})},
        {"dio-mpg", commands({{"dio", "mpg", "0", "turn", "-25"}, {"dio", "mpg", "0", "axis", "2"}})},
        {"dio-feed", commands({{"dio", "feed", "0", "5", "1000", "10"}, {"advance", "1s"}, {"dio", "show"}})},
        {"dio-registers", commands({{"dio", "counter", "0", "5", "0xFFFFFFF0"},
                                    {"dio", "reg", "0", "0x44"},
                                    {"dio", "writes", "0", "10"},
                                    {"dio", "requests", "0"}})},
        {"dio-fault", commands({{"dio", "fault", "0", "list-count", "3"}, {"dio", "fault", "0", "no-irq", "on"}})},
        {"load-json",
         commands({{"load-json", R"({"motion_cards": [{"card_no": 0, "slaves": [{"node": 1, "kind": "T2"}]}],)"
                                 R"( "dio_cards": [{"instance": 2, "loopback": true}]})"},
                   {"dio", "in", "2", "1"}})},
        {"analog", commands({{"set", "ai-signal", "1", "7", "3", "square", "level", "1", "amplitude", "4", "frequency",
                              "20", "noise", "0.5"},
                             {"set", "ai-signal", "1", "7", "0", "wire", "8", "2"},
                             {"set", "ai-error", "1", "7", "1", "0.05", "-0.01"},
                             {"fault", "ao-alarm", "1", "8", "1", "5"},
                             {"fault", "ao-open-loop", "1", "8", "0", "on"},
                             {"fault", "ai-cal", "1", "7", "2", "stuck"},
                             {"advance", "20ms"},
                             {"show"}})},
        {"coupler", commands({{"set", "slave", "1", "9", "input", "1", "0xA5A5"},
                              {"fault", "hx-module", "1", "9", "2", "on"},
                              {"advance", "3ms"},
                              {"fault", "hx-module", "1", "9", "2", "off"}})},
        {"second-card-axis", commands({{"set", "n750-axis", "0", "2", "el+", "on"},
                                       {"set", "n750-axis", "0", "2", "org", "5000"},
                                       {"set", "n750-axis", "1", "0", "pulses_per_turn", "10000"},
                                       {"set", "n750-axis", "0", "3", "ltc", "off"},
                                       {"advance", "1ms"}})},
        {"refused", commands({{"advance", "2h"}, {"set", "slave", "0", "13", "home", "1"}, {"frobnicate"}})},
    };
    for (const auto &[name, bytes] : rows)
        write("control", name, bytes);
}

// A driver request as TALLIX sends it: header, then the in buffer.
Bytes request(uint32_t type, uint32_t code, const Bytes &in, uint32_t outLength,
              uint32_t magic = j904abi::kMessageMagic, int inLengthDelta = 0)
{
    // inLengthDelta makes the header disagree with the bytes that follow: 8 bytes of input with a
    // delta of 4 are announced as 12. The sum is done in int, so a negative delta can announce too
    // few as well.
    j904abi::RequestHeader h{magic, type, code, static_cast<uint32_t>(static_cast<int>(in.size()) + inLengthDelta),
                             outLength};
    // The header is copied as it lies in memory, which the target reverses with a memcpy into the
    // same struct, so a change to the struct's layout calls for new seeds.
    Bytes b(sizeof h);
    std::memcpy(b.data(), &h, sizeof h);
    return cat(b, in);
}

// Messages in the target's framing: a 16-bit length before each.
Bytes messages(uint8_t flags, std::initializer_list<Bytes> list)
{
    // The braces make a vector of one byte with the value flags; parentheses would make one of
    // flags zero bytes. The flags are 0 for the device endpoint as it is, 1 for the event endpoint
    // and 2 for a device that the target opens first.
    Bytes b{flags};
    // The length in front counts the bytes really sent, not what the request's header claims, so a
    // request with a false in length still reaches the endpoint whole. It is 16 bits wide, which
    // limits a message to 65535 bytes.
    for (const Bytes &m : list)
        b = cat(cat(b, le(static_cast<uint16_t>(m.size()))), m);
    return b;
}

// Builds an in buffer of 32-bit values, so words({io, 0}) is 8 bytes long.
Bytes words(std::initializer_list<uint32_t> list)
{
    Bytes b;
    for (uint32_t w : list)
        b = cat(b, le(w));
    return b;
}

void j904RequestSeeds()
{
    using namespace j904abi;
    const uint32_t config = 0x80010000; // the first card's configuration address
    const uint32_t io = 0xE000;         // and its I/O space
    // Needed only in rows with flags 0, which have to open the device themselves; with flags 2 the
    // target has done so before the first message.
    const Bytes open = request(kOpenDevice, 0, {}, 0);
    auto ioctl = [](uint32_t code, const Bytes &in, uint32_t out) { return request(kIoControl, code, in, out); };
    // Order matters within a row: "config-ports" first sends 0x80010000 | 0x3C = 0x8001003C to
    // 0xCF8, which selects what the following accesses to 0xCFC reach. Most refusal rows use flags
    // 2, so that the refusal comes from the request itself and not from a device left unopened.
    // Their lengths sit just off the accepted ones, such as 257 bytes out where other rows ask for
    // 256, or 4 where "ports" asks for 8.
    const std::pair<const char *, Bytes> rows[] = {
        {"open-lists",
         messages(0, {open, ioctl(0x80002000, {}, 256), ioctl(0x80002020, {}, 256), ioctl(0x80002024, {}, 256),
                      ioctl(0x80002030, {}, 256), ioctl(0x8000202c, {}, 256), ioctl(0x80002004, {}, 256)})},
        {"ports",
         messages(2, {ioctl(0x8000a054, words({io + 0x10, 0x12345678}), 0), ioctl(0x80006048, words({io + 0x10, 0}), 8),
                      ioctl(0x8000a04c, words({io + 1, 7}), 0), ioctl(0x80006040, words({io + 1, 0}), 8),
                      ioctl(0x8000a050, words({io + 2, 9}), 0), ioctl(0x80006044, words({io + 2, 0}), 8)})},
        {"config-ports",
         messages(2, {ioctl(0x8000a054, words({0xCF8, config | 0x3C}), 0), ioctl(0x80006048, words({0xCFC, 0}), 8),
                      ioctl(0x8000a054, words({0xCFC, 0x0107}), 0)})},
        {"config", messages(2, {ioctl(0x80006058, words({config, 0x3C, 0}), 12),
                                ioctl(0x8000a05c, words({config, 0x04, 7}), 12)})},
        {"interrupt-setup", messages(2, {ioctl(0x800020c0, Bytes(256, 0), 0), request(kSync, 0, {}, 0)})},
        {"event", messages(1, {request(kOpenEvent, 0, {}, 0)})},
        {"refused-before-open", messages(0, {ioctl(0x80002000, {}, 256)})},
        {"refused-magic", messages(2, {request(kIoControl, 0x80002000, {}, 256, 0x12345678)})},
        {"refused-in-length", messages(2, {request(kIoControl, 0x80006048, words({io, 0}), 8, kMessageMagic, 4)})},
        {"refused-out-length", messages(2, {ioctl(0x80002000, {}, 257)})},
        {"refused-short-out", messages(2, {ioctl(0x80002000, {}, 16), ioctl(0x80006048, words({io, 0}), 4)})},
        {"refused-event-request", messages(1, {ioctl(0x80002000, {}, 256)})},
    };
    for (const auto &[name, bytes] : rows)
        write("j904_request", name, bytes);
}

// A client's shared memory: the header as the bench made it with head moved
// on, the window, and the ring's entries.
Bytes sharedMemory(uint64_t tail, const std::vector<j904abi::LogEntry> &entries, uint64_t head = UINT64_MAX)
{
    // The size field comes to 8192 + 4096 * 16 = 73728 bytes, and the 4096 after the offset is the
    // ring's capacity, the same number that the slot computation below divides by. They must
    // change together.
    j904abi::ShmHeader h{j904abi::kShmMagic, j904abi::kShmVersion, 8192 + 4096 * 16, 8192, 4096, 0, 0, 0};
    h.tail = tail;
    // Head and tail count on without wrapping; only the slot wraps. Three entries from tail 4094
    // give head 4097. UINT64_MAX stands for "not given", so it cannot itself be asked for as a
    // head.
    h.head = head == UINT64_MAX ? tail + entries.size() : head;
    Bytes b(sizeof h);
    std::memcpy(b.data(), &h, sizeof h);
    // The window follows the header directly, without the gap it has in the real shared memory,
    // where the entries' offsets place it at 4096.
    b.resize(b.size() + 0x100, 0); // the window
    // Built at full capacity first, so that an entry can go to any slot: with tail 4094, three
    // entries land in slots 4094, 4095 and 0.
    Bytes ring(4096 * sizeof(j904abi::LogEntry), 0);
    for (size_t i = 0; i < entries.size(); ++i)
        std::memcpy(ring.data() + ((tail + i) % 4096) * sizeof(j904abi::LogEntry), &entries[i], sizeof entries[i]);
    // Finds the end of the highest slot in use and cuts the ring there. Two entries from tail 0
    // keep two slots, a wrapping log keeps all 4096, and a log without entries keeps none.
    size_t used = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        used = std::max(used, ((tail + i) % 4096 + 1) * sizeof(j904abi::LogEntry));
    ring.resize(used);
    return cat(b, ring);
}

void writeLogSeeds()
{
    const uint32_t w = 4096; // the window's offset in the shared memory
    // An entry is an offset into the shared memory, a width in bytes and a value, with a last
    // field left at 0.
    write("write_log", "outputs", sharedMemory(0, {{w + 0x08, 4, 0xFF, 0}, {w + 0x0C, 4, 1, 0}}));
    write("write_log", "widths",
          sharedMemory(5, {{w + 0x20, 2, 0x8001, 0}, {w + 0x23, 1, 0x80, 0}, {w + 0x40, 4, 7, 0}}));
    write("write_log", "wrapping", sharedMemory(4094, {{w + 0x08, 4, 1, 0}, {w + 0x08, 4, 2, 0}, {w + 0x08, 4, 3, 0}}));
    // One entry for each way to be wrong: an offset before the window, one just past its 0x100
    // bytes, a 4-byte store at an offset not divisible by 4, and a width of 3.
    write("write_log", "refused-entries",
          sharedMemory(0, {{0, 4, 1, 0}, {w + 0x100, 4, 1, 0}, {w + 0x02, 4, 1, 0}, {w + 0x08, 3, 1, 0}}));
    // Head claims 100000 pending entries, far more than the 4096 the ring can hold.
    write("write_log", "head-beyond-the-ring", sharedMemory(0, {{w + 0x08, 4, 1, 0}}, 100000));
    // With tail 10 and head 3, the unsigned difference head - tail wraps to a huge number instead
    // of -7.
    write("write_log", "tail-beyond-head", sharedMemory(10, {}, 3));
}

// A file the program wrote (defaults and a few entered values), its first
// record alone, and an empty file.
void busConfigSeeds()
{
    namespace qc = quillon::config;
    auto *c = new qc::BusConfig;
    // Comes before the assignments, so that the entered values stand on top of the defaults.
    qc::LoadBusDefaults(*c);
    c->PtpDistance[13] = 50000;
    c->PtpAccTime[13] = 0.3;
    c->Circle2Angle[2] = 90;
    c->Circle3CenterX[400] = -7;
    c->RLineParam[399] = 1.5;
    c->TaskTimeSelection = 1;
    c->MenuChecks = {1, 0, 1, 0};
    c->MultiAxisTestParam12 = 12;
    // WriteBusConfig gets a path and does not go through write, so the target's folder has to
    // exist beforehand.
    fs::create_directories(g_out / "bus_config");
    const std::string path = (g_out / "bus_config" / "written-by-the-program").string();
    // A failure is reported but does not stop the run; the remaining seeds are still written.
    if (!qc::WriteBusConfig(*c, path))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    // Taken from the file just written, so it is an exact prefix of it, one record long. The
    // target expects the records that are absent to read as zero.
    std::vector<uint8_t> head;
    if (qc::ReadFileHead(path, qc::kBusRecordSize, head))
        write("bus_config", "first-record", head);
    write("bus_config", "empty", {});
    delete c;
}

// The replies a card's driver gives TALLIX's open, in its order, then a few
// more; the shared memory as the bench lays it out (a smaller ring).
void tallixRepliesSeeds()
{
    // Frames one reply: a byte that says whether a descriptor goes with it, a 16-bit length, then
    // header and body. The body is always the size the header announces; missing slots stay zero
    // and surplus ones are cut off.
    auto reply = [](uint32_t status, const std::vector<uint64_t> &slots, bool pass = false, size_t bytes = 256) {
        j904abi::ReplyHeader h{j904abi::kMessageMagic, status, static_cast<uint32_t>(bytes)};
        Bytes body(bytes, 0);
        if (!slots.empty())
            std::memcpy(body.data(), slots.data(), std::min(bytes, slots.size() * 8));
        Bytes b(sizeof h);
        std::memcpy(b.data(), &h, sizeof h);
        b = cat(b, body);
        return cat(cat(Bytes{static_cast<uint8_t>(pass ? 1 : 0)}, le(static_cast<uint16_t>(b.size()))), b);
    };
    // The offset 4096 lies inside the 24576 bytes of shared memory described below, so this is the
    // honest form of a mapped address.
    const uint64_t mapped = j904abi::kMappedOffsetFlag | 4096;
    // The shared memory's size and header, then how the driver lies about the
    // log later: flags (1: a new ring capacity at the first sync, 2: an
    // impossible tail at every sync), the capacity, the tail's distance from head.
    auto driverSide = [](uint64_t head, uint8_t lies, uint32_t capacity, uint64_t distance, uint32_t ring = 1024) {
        // Head and tail start equal, so the log is empty at first. The size fits the default ring
        // exactly: 8192 + 1024 * 16 = 24576. With a ring of 512 and head 600 the next slot is 600
        // - 512 = 88; once the capacity is said to be 1024 it is slot 600, at 8192 + 600 * 16 =
        // 17792, past the old ring but within the memory.
        j904abi::ShmHeader h{j904abi::kShmMagic, j904abi::kShmVersion, 24576, 8192, ring, 0, head, head};
        Bytes b(sizeof h);
        std::memcpy(b.data(), &h, sizeof h);
        // The order is fixed: the size less 4096 (20480) in 16 bits, the header, one byte of
        // flags, 32 bits of capacity and 64 bits of distance. The casts and parameter types set
        // these widths.
        return cat(cat(cat(cat(le(static_cast<uint16_t>(24576 - 4096)), b), Bytes{lies}), le(capacity)), le(distance));
    };
    // A framed reply does not name the request it answers, so the sequence alone pairs them; a
    // reply added or dropped here shifts all those after it.
    Bytes replies = reply(0, {0x80010000, 0xF7000000, 0x100, 0, 0xE001, 0x40});
    replies = cat(replies, reply(0, {1, 0xE000, 0xE000, 0x40}));
    replies = cat(replies, reply(0, {1, 0xF7000000, 0x100, mapped}, true));
    replies = cat(replies, reply(0, {}));
    replies = cat(replies, reply(0, {}));
    replies = cat(replies, reply(0, {16, 1, 1, 1}));
    const Bytes open = cat(driverSide(0, 0, 0, 0), replies);
    write("tallix_replies", "open", open);
    write("tallix_replies", "open-config-port", cat(open, reply(0, {0x80010000, 0x3C, 0x0110}, false, 12)));
    // Lists whose counts and lengths lie.
    Bytes lying = driverSide(0, 0, 0, 0);
    lying = cat(lying, reply(0, {0x80010000}));
    // Says 255 in the slot where the honest reply has 1, though a body of 256 bytes has room for
    // only 32 slots.
    lying = cat(lying, reply(0, {255, 0xE000, 0xE000, 0xFFFFFFFF}));
    // Adds a length of 0xFFFFFFFF and a mapped offset of 4096 + 0x100000 = 0x101000, far beyond
    // the end of the shared memory.
    lying = cat(lying, reply(0, {10, 0xF7000000, 0xFFFFFFFF, mapped, 0xF7001000, 0x100, mapped | 0x100000}, true));
    // Only 16 bytes long, so just the first two of the four slots are sent, while the first still
    // says 3.
    lying = cat(lying, reply(0, {3, 1, 0x100, 0x1234}, false, 16));
    write("tallix_replies", "lying-lists", lying);
    // A driver that changes its ring after the library checked the header: a
    // larger one (a half-size ring, head where a store would land past it but
    // still in the shared memory), or none at all.
    write("tallix_replies", "ring-grows-later", cat(driverSide(600, 1, 1024, 0, 512), replies));
    write("tallix_replies", "ring-shrinks-to-zero", cat(driverSide(0, 1, 0, 0), replies));
    // A driver whose tail stays where none could be.
    write("tallix_replies", "tail-ahead-of-head", cat(driverSide(0, 2, 0, 1), replies));
    // The distance is added to head modulo 2^64, so 0 - 2000 stands for -2000: head 5000 gives
    // tail 3000, further behind than the 1024 entries the ring holds. The distance of 1 in the
    // seed before puts the tail one ahead of head.
    write("tallix_replies", "tail-far-behind", cat(driverSide(5000, 2, 0, uint64_t(0) - 2000), replies));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUT_DIR\n");
        return 2;
    }
    // Must be set before the calls below, which may otherwise run in any order, since each of them
    // writes to its own target's folder.
    g_out = argv[1];
    wireCallSeeds();
    wireReplySeeds();
    benchFileSeeds();
    controlSeeds();
    j904RequestSeeds();
    writeLogSeeds();
    busConfigSeeds();
    tallixRepliesSeeds();
    return 0;
}
