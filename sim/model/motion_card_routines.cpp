// Card life cycle of the motion cards: open, boot, bus initialisation,
// versions, reset and close, raw reads and the interrupt link.
#include <set>

#include "routines.h"

namespace sim {

// Answers the motion cards' life cycle calls against the bench's model. A handler takes its
// arguments from the call by index, writes results back by index and returns a status code; those
// that name a card look it up first and return kCardNoError when there is none. The handlers share
// state: open and close set and clear motionOpen, pciInitial sets running, and initialBus2 needs
// both before a card's bus becomes ready. Its codes per card stay in busCodes until they are read,
// cleared or overwritten by the next bus initialisation.
static int16_t open(Bench &b, wire::Call &c, const Caller &)
{
    b.motionOpen = true;
    // The count is written before the duplicate check, so a caller that gets kSameCardNumber still
    // has it. With card numbers 0, 1, 1 the third insert fails and ends the scan.
    c.out(0, static_cast<int64_t>(b.cards.size()));
    std::set<int> seen;
    for (const MotionCard &m : b.cards)
        if (!seen.insert(m.cardNo).second)
            return kSameCardNumber;
    return kOk;
}

static int16_t cardNoSeq(Bench &b, wire::Call &c, const Caller &)
{
    int64_t seq = c.in(0);
    // seq is a position in b.cards, not a card number. The range is checked while it is still
    // signed, since a negative value would turn into a huge index.
    if (!b.motionOpen || seq < 0 || seq >= static_cast<int64_t>(b.cards.size()))
        return kCardNoError;
    c.out(1, b.cards[static_cast<size_t>(seq)].cardNo);
    return kOk;
}

static int16_t checkRunning(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    c.out(1, m->running ? 1 : 0);
    return kOk;
}

static int16_t pciInitial(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (m->bootFails) {
        // A failed boot also takes down a card that was running, so initialBus2 then reports
        // kPciBootFirst for it.
        m->running = false;
        return kCardInitial;
    }
    m->running = true;
    return kOk;
}

static int16_t initialBus2(Bench &b, wire::Call &, const Caller &)
{
    if (!b.motionOpen)
        return kCardNoError;
    bool any = false;
    // The loop goes on after a failure, so one bad card does not keep the others from becoming
    // ready.
    for (size_t k = 0; k < b.cards.size(); ++k) {
        MotionCard &m = b.cards[k];
        int16_t code = !m.running ? static_cast<int16_t>(kPciBootFirst) : m.busInitError;
        m.busReady = code == 0;
        // busCodes is reported as 16 entries; a card past the 16th still counts towards the
        // summary result.
        if (k < 16)
            b.busCodes[k] = code;
        any = any || code;
    }
    return any ? kSearchErrorCode : kOk;
}

static int16_t getCardtypeErrorcode(Bench &b, wire::Call &c, const Caller &)
{
    for (uint32_t i = 0; i < 16; ++i)
        c.set(0, i, b.busCodes[i]);
    return kOk;
}

static int16_t clearCardtypeErrorcode(Bench &b, wire::Call &, const Caller &)
{
    std::fill(std::begin(b.busCodes), std::end(b.busCodes), 0);
    return kOk;
}

static int16_t cardVersion(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (m->versionError)
        return m->versionError;
    c.out(1, m->version);
    return kOk;
}

// Shared by resetCard and close: servo off on the axes of every slave, then the buffered DDA data
// is dropped.
static void stopAll(MotionCard &m)
{
    for (Slave &s : m.slaves)
        for (Axis &a : s.axes)
            a.servo(false);
    m.dda.clear();
}

// running and busReady stay as they are, so a reset card needs no new boot; syncMove and msbrLine
// refuse it until its ring is started again.
static int16_t resetCard(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    stopAll(*m);
    m->ringStarted = false;
    m->dioOut = 0;
    m->alarmCode = 0;
    return kOk;
}

static int16_t close(Bench &b, wire::Call &, const Caller &)
{
    if (!b.motionOpen)
        return kCardNoError;
    for (MotionCard &m : b.cards) {
        stopAll(m);
        m.ringStarted = false;
    }
    b.motionOpen = false;
    return kOk;
}

// Argument 1 is not read, so the same word comes back whatever it holds. Version 2 on card 3 gives
// 2 * 65536 + 3 = 131075.
static int16_t dwordRead(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    if (!m->running)
        return kPciBootFirst;
    // A status word of the card's processor: version and card number.
    c.out(2, (static_cast<uint32_t>(m->version) << 16) | static_cast<uint16_t>(m->cardNo));
    return kOk;
}

static int16_t linkInterrupt(Bench &b, wire::Call &c, const Caller &who)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    b.link(who.pid, who.file, c.id, m->cardNo, c.hasCallback(1));
    // A call without a callback clears the link flag again.
    m->linked = c.hasCallback(1);
    return kOk;
}

static int16_t intStatus(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    Slave *s = b.slave(*m, static_cast<int>(c.in(1)));
    if (!s)
        return kNodeIdError;
    c.out(2, s->intStatus);
    return kOk;
}

static int16_t intCount(Bench &b, wire::Call &c, const Caller &)
{
    MotionCard *m = b.card(static_cast<int>(c.in(0)));
    if (!m)
        return kCardNoError;
    Slave *s = b.slave(*m, static_cast<int>(c.in(1)));
    if (!s)
        return kNodeIdError;
    c.out(2, s->intCount);
    return kOk;
}

void registerMotionCardRoutines()
{
    registerHandler("_RVK_01_open", open);
    registerHandler("_RVK_01_get_CardNo_seq", cardNoSeq);
    registerHandler("_RVK_01_check_card_running", checkRunning);
    registerHandler("_RVK_01_pci_initial", pciInitial);
    registerHandler("_RVK_01_initial_bus2", initialBus2);
    registerHandler("_RVK_01_get_cardtype_errorcode", getCardtypeErrorcode);
    registerHandler("_RVK_01_clear_cardtype_errorcode", clearCardtypeErrorcode);
    registerHandler("_RVK_01_get_card_version", cardVersion);
    registerHandler("_RVK_01_reset_card", resetCard);
    registerHandler("_RVK_01_close", close);
    registerHandler("_RVK_01_dword_read", dwordRead);
    registerHandler("_RVK_01_link_interrupt", linkInterrupt);
    registerHandler("_RVK_01_get_int_status", intStatus);
    registerHandler("_RVK_01_get_int_count", intCount);
}

} // namespace sim
