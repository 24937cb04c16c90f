// The field-bus ring: start, node tables, slave identity and versions, the
// message exchange with a slave's objects, and the ring's device logs.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "routines.h"

namespace sim {

namespace {

// Message types of the object exchange: 0x40 asks for an object, the
// others write 1, 2 or 4 bytes of it.
constexpr int kReadRequest = 0x40;
constexpr int kReadAnswer = 0x4B;
constexpr int kWriteAnswer = 0x60;

// Shared gate of the routines that need a started ring. A null result means st holds the error to
// return; otherwise st is kOk.
MotionCard *ringCard(Bench &b, wire::Call &c, int16_t &st)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    st = !m ? kCardNoError : !m->ringStarted ? kStartRingFirst : kOk;
    return st ? nullptr : m;
}

// The slave a call addresses by (card, node, slot), answering on the ring.
Slave *ringSlave(Bench &b, wire::Call &c, int16_t &st)
{
    MotionCard *m = ringCard(b, c, st);
    if (!m)
        return nullptr;
    // Nodes count from 1 to 12 and slots from 0 to 3. The range checks come before the slave
    // lookup, so a bad number never reaches it.
    int64_t node = c.in(1), slot = c.in(2);
    if (node < 1 || node > 12) {
        st = kNodeIdError;
        return nullptr;
    }
    if (slot < 0 || slot > 3) {
        st = kSlotIdError;
        return nullptr;
    }
    Slave *s = b.slave(*m, static_cast<int>(node));
    if (!s->present) {
        // Remembered on the card so that a later lastErrorNode() call can tell which node failed
        // to answer. Range errors leave the previous value in place.
        m->lastErrorNode = static_cast<int16_t>(node);
        st = kNoNodeFound;
        return nullptr;
    }
    return s;
}

// Bit i stands for node i + 1: with nodes 1 and 3 present the mask is 0b101, or 5.
uint32_t presentMask(const MotionCard &m)
{
    uint32_t mask = 0;
    for (size_t i = 0; i < m.slaves.size(); ++i)
        if (m.slaves[i].present)
            mask |= 1u << i;
    return mask;
}

int16_t startRing(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    // The bus must be ready before a ring error is even looked at, and either failure leaves
    // ringStarted as it was. Once the flag is set, the routines that go through ringCard() get
    // past their ring check.
    if (!m->busReady)
        return kPciBootFirst;
    if (m->ringError)
        return m->ringError;
    m->ringStarted = true;
    m->deviceTable = static_cast<uint16_t>(presentMask(*m));
    return kOk;
}

int16_t deviceTable(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    MotionCard *m = ringCard(b, c, st);
    if (!m)
        return st;
    if (m->deviceTableError)
        return m->deviceTableError;
    // Rebuilt on each successful call, so a slave that appeared or dropped out since the ring
    // started shows up here. A preset deviceTableError returns earlier and leaves both the stored
    // table and the output untouched.
    m->deviceTable = static_cast<uint16_t>(presentMask(*m));
    c.out(1, m->deviceTable);
    return kOk;
}

int16_t nodeTable(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    MotionCard *m = ringCard(b, c, st);
    if (!m)
        return st;
    // Unlike the device table, this one can also report nodes with no present slave behind them,
    // through extraNodeBits. The mask is computed afresh and not stored on the card.
    c.out(1, presentMask(*m) | m->extraNodeBits);
    return kOk;
}

int16_t deviceType(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Slave *s = ringSlave(b, c, st);
    if (!s)
        return st;
    c.out(3, s->deviceType);
    c.out(4, s->identity);
    return kOk;
}

int16_t slaveVersion(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Slave *s = ringSlave(b, c, st);
    if (!s)
        return st;
    c.out(3, s->version);
    return kOk;
}

// Needs a card but no started ring, so the number stays readable whatever state the ring is in.
int16_t lastErrorNode(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    c.out(1, m->lastErrorNode);
    return kOk;
}

// First half of the object exchange: it notes which object was addressed, and getMessage() later
// collects the answer. A write also stores its words and records a reply at once, while the reply
// to a read is recorded when it is collected.
int16_t sendMessage(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Slave *s = ringSlave(b, c, st);
    if (!s)
        return st;
    // Masked to the widths of an object's address, 16 bits of index and 8 of sub-index. Objects
    // are stored by index alone, so writes to two sub-indexes of one index share the same four
    // words.
    int index = static_cast<int>(c.in(3) & 0xFFFF);
    int sub = static_cast<int>(c.in(4) & 0xFF);
    int type = static_cast<int>(c.in(5) & 0xFF);
    if (type != kReadRequest) {
        // A write: the object keeps the data words, read back by later requests.
        s->objects[index] = {static_cast<int16_t>(c.in(6)), static_cast<int16_t>(c.in(7)),
                             static_cast<int16_t>(c.in(8)), static_cast<int16_t>(c.in(9))};
    }
    // A slave holds one pending message, so a second send before the answer is fetched replaces
    // the first. Writes set it too, and getMessage() then returns the words just written.
    s->msgPending = true;
    s->msgIndex = index;
    s->msgSub = sub;
    // The first word is the low half of the value: words 0x5678 and 0x1234 give 0x12345678. The
    // low word passes through uint16_t because a negative one would otherwise fill the upper half
    // with ones.
    if (type != kReadRequest)
        recordReply(*b.card(static_cast<int>(c.in(0))), static_cast<int>(c.in(1)), kWriteAnswer, index, sub,
                    static_cast<int32_t>(static_cast<uint16_t>(c.in(6)) | (static_cast<uint32_t>(c.in(7)) << 16)));
    return kOk;
}

// Second half of the exchange. The index must equal the one last sent, and a mismatch leaves the
// message pending so the right request can still fetch it.
int16_t getMessage(Bench &b, wire::Call &c, const Caller &)
{
    int16_t st;
    Slave *s = ringSlave(b, c, st);
    if (!s)
        return st;
    int index = static_cast<int>(c.in(3) & 0xFFFF);
    if (!s->msgPending || s->msgIndex != index)
        return 311; // no answer to this object is waiting
    // Each answer can be fetched once; asking again without a new send gives 311.
    s->msgPending = false;
    // An object that was never stored reads as four zero words, not as an error.
    std::array<int16_t, 4> w{};
    if (auto it = s->objects.find(index); it != s->objects.end())
        w = it->second;
    auto value =
        static_cast<int32_t>(static_cast<uint16_t>(w[0]) | (static_cast<uint32_t>(static_cast<uint16_t>(w[1])) << 16));
    c.out(5, kReadAnswer);
    c.out(6, value);
    // The sub-index comes from the send, since this call's own arguments are not checked against
    // it.
    recordReply(*b.card(static_cast<int>(c.in(0))), static_cast<int>(c.in(1)), kReadAnswer, index, s->msgSub, value);
    c.out(7, 4);
    for (int i = 0; i < 4; ++i)
        c.out(8 + i, w[static_cast<size_t>(i)]);
    return kOk;
}

// Cards of the family a device-log routine names: 1 for the W01 range, 0 else.
bool inFamily(const MotionCard &m, int64_t family)
{
    bool w01 = m.version < 96 || m.version >= 128;
    return (family != 0) == w01;
}

// One line per present slave, over the started cards of the family. Saving and comparing both use
// this text, so a change to the format makes earlier saved logs differ.
std::string ringLog(const Bench &b, int64_t family)
{
    std::ostringstream o;
    for (const MotionCard &m : b.cards) {
        if (!inFamily(m, family) || !m.ringStarted)
            continue;
        for (size_t i = 0; i < m.slaves.size(); ++i) {
            const Slave &s = m.slaves[i];
            if (!s.present)
                continue;
            char line[96];
            std::snprintf(line, sizeof line, "Card %d Node %zu DeviceType 0x%08X IdentityObject 0x%X Version %d\n",
                          m.cardNo, i + 1, s.deviceType, s.identity, s.version);
            o << line;
        }
    }
    return o.str();
}

// Argument 0 picks the card family and argument 1 names the file, taken relative to the caller's
// directory. An existing file is replaced.
int16_t saveDeviceInfo(Bench &b, wire::Call &c, const Caller &who)
{
    if (!b.motionOpen)
        return kCardNoError;
    if (c.str(1).empty())
        return 206;
    std::ofstream f(who.resolve(c.str(1)), std::ios::binary | std::ios::trunc);
    if (!f)
        return 207;
    f << ringLog(b, c.in(0));
    return f ? kOk : 207;
}

// Compares a saved log with the ring as it is now and writes a report in both outcomes. The status
// is kOk on a match and 343 on a difference, unless a file cannot be opened.
int16_t compareDeviceInfo(Bench &b, wire::Call &c, const Caller &who)
{
    if (!b.motionOpen)
        return kCardNoError;
    if (c.str(1).empty() || c.str(2).empty())
        return 339;
    std::ifstream in(who.resolve(c.str(1)), std::ios::binary);
    if (!in)
        return 337;
    std::stringstream stored;
    // The stored log is read whole before the report file is opened, because opening that one
    // truncates it.
    stored << in.rdbuf();
    std::string now = ringLog(b, c.in(0));
    std::istringstream a(stored.str()), n(now);
    std::ostringstream result;
    int16_t st = kOk;
    std::string la, ln;
    int line = 0;
    while (true) {
        // Both sides advance together until both run out, so a line missing on either side counts
        // as a difference. One slave inserted at the top therefore shifts the lines after it and
        // reports those as well.
        bool ga = static_cast<bool>(std::getline(a, la));
        bool gn = static_cast<bool>(std::getline(n, ln));
        if (!ga && !gn)
            break;
        ++line;
        if (ga && gn && la == ln)
            continue;
        st = 343;
        result << "Line " << line << ": stored \"" << (ga ? la : "") << "\", found \"" << (gn ? ln : "") << "\"\r\n";
    }
    if (st == kOk)
        result << "Device information matches.\r\n";
    std::ofstream out(who.resolve(c.str(2)), std::ios::binary | std::ios::trunc);
    if (!out)
        return 336;
    out << result.str();
    return st;
}

// Checks the card's slaves against a file of expected types. It works from the slave list directly
// and does not ask for a started ring.
int16_t slaveMatch(Bench &b, wire::Call &c, const Caller &who)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    // Zero in argument 1 turns the check off, and the file is then not opened at all.
    if (c.in(1) == 0)
        return kOk;
    std::ifstream in(who.resolve(c.str(2)), std::ios::binary);
    if (!in)
        return 17; // the module file cannot be opened
    int32_t rec[24] = {};
    in.read(reinterpret_cast<char *>(rec), sizeof rec);
    // The record is 24 values of 4 bytes, so a file shorter than 96 bytes is refused; extra bytes
    // are ignored.
    if (in.gcount() != sizeof rec)
        return 17;
    for (int i = 0; i < 12; ++i) {
        const Slave &s = m->slaves[static_cast<size_t>(i)];
        // Values come in pairs, and the first of pair i is the device type expected at node i + 1.
        // Zero means the node must be absent, so an unexpected slave fails just as a missing one
        // does.
        uint32_t want = static_cast<uint32_t>(rec[2 * i]);
        if (want == 0 ? s.present : (!s.present || s.deviceType != want))
            return 35; // the ring differs from the expected slaves
    }
    return kOk;
}

} // namespace

// Run from handlerFor() on its first call; a name the card library does not know throws there.
void registerRingRoutines()
{
    registerHandler("_RVK_01_start_ring", startRing);
    registerHandler("_RVK_01_get_device_table", deviceTable);
    registerHandler("_RVK_01_get_node_table", nodeTable);
    registerHandler("_RVK_01_get_devicetype", deviceType);
    registerHandler("_RVK_01_get_slave_version", slaveVersion);
    registerHandler("_RVK_01_get_last_error_node_no", lastErrorNode);
    registerHandler("_RVK_01_send_message", sendMessage);
    registerHandler("_RVK_01_get_message", getMessage);
    registerHandler("_RVK_01_save_device_info", saveDeviceInfo);
    registerHandler("_RVK_01_compare_device_info", compareDeviceInfo);
    registerHandler("_RVK_01_slave_match", slaveMatch);
}

} // namespace sim
