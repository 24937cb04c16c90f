// The second cards' life cycle and interrupts.
#include <set>

#include "routines.h"

namespace sim {

namespace {

// The open flag and the card count are set before the scan, so a bench with two equal card numbers
// still leaves the second cards open and the count delivered; only the return code tells of the
// duplicate.
int16_t open(Bench &b, wire::Call &c, const Caller &)
{
    b.secondOpen = true;
    c.out(0, static_cast<int64_t>(b.secondCards.size()));
    std::set<int> seen;
    for (const SecondCard &s : b.secondCards)
        if (!seen.insert(s.cardNo).second)
            return kN750Duplicate;
    return kOk;
}

// Turns a position in the list into a card number, which the other routines take as argument 0.
// With cards 0 and 3 on the bench, position 1 gives 3 and position 2 is refused.
int16_t cardNo(Bench &b, wire::Call &c, const Caller &)
{
    int64_t seq = c.in(0);
    if (!b.secondOpen || seq < 0 || seq >= static_cast<int64_t>(b.secondCards.size()))
        return kCardNoError;
    c.out(1, b.secondCards[static_cast<size_t>(seq)].cardNo);
    return kOk;
}

int16_t initialCard(Bench &b, wire::Call &c, const Caller &)
{
    SecondCard *s = b.secondCard(static_cast<int>(c.in(0)));
    if (!s)
        return kCardNoError;
    // An already-initialized status counts as success for the card's state, yet the code still
    // goes back to the caller. Another nonzero status returns without touching the flag.
    if (s->initStatus == kN750AlreadyInit) {
        s->initialized = true;
        return kN750AlreadyInit;
    }
    if (s->initStatus)
        return s->initStatus;
    s->initialized = true;
    return kOk;
}

int16_t cardVer(Bench &b, wire::Call &c, const Caller &)
{
    SecondCard *s = b.secondCard(static_cast<int>(c.in(0)));
    if (!s)
        return kCardNoError;
    c.out(1, s->version);
    return kOk;
}

int16_t resetCard(Bench &b, wire::Call &c, const Caller &)
{
    SecondCard *s = b.secondCard(static_cast<int>(c.in(0)));
    if (!s)
        return kCardNoError;
    s->intStatus.fill(0);
    s->motion.moves.clear(); // a reset stops every axis
    for (N750Axis &a : s->motion.axes) {
        a.speed = 0;
        // With the target pulled back to the commanded position, no distance is left over from the
        // cleared moves.
        a.target = a.cmd;
        a.svon = false;
        a.almLatched = false; // the card's own alarm latch
    }
    return kOk;
}

int16_t close(Bench &b, wire::Call &c, const Caller &)
{
    SecondCard *s = b.secondCard(static_cast<int>(c.in(0)));
    if (!s)
        return kCardNoError;
    s->initialized = false;
    // One open flag serves all second cards, so it falls only when no card is left initialized.
    // With two cards initialized, closing the first keeps cardNo working.
    bool anyOpen = false;
    for (const SecondCard &o : b.secondCards)
        anyOpen = anyOpen || o.initialized;
    if (!anyOpen)
        b.secondOpen = false;
    return kOk;
}

int16_t linkInterrupt(Bench &b, wire::Call &c, const Caller &who)
{
    SecondCard *s = b.secondCard(static_cast<int>(c.in(0)));
    if (!s)
        return kCardNoError;
    // Links and unlinks alike: whether argument 1 carries a callback is passed on and kept as the
    // card's linked state.
    b.link(who.pid, who.file, c.id, s->cardNo, c.hasCallback(1));
    s->linked = c.hasCallback(1);
    return kOk;
}

int16_t axisValue(Bench &b, wire::Call &c, bool count)
{
    SecondCard *s = b.secondCard(static_cast<int>(c.in(0)));
    if (!s)
        return kCardNoError;
    int64_t axis = c.in(1);
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (axis < 0 || axis > 3)
        return kN750AxisNoError;
    c.out(2, count ? s->intCount[static_cast<size_t>(axis)] : s->intStatus[static_cast<size_t>(axis)]);
    if (!count)
        s->intStatus[static_cast<size_t>(axis)] = 0; // the status clears on read
    return kOk;
}

int16_t intStatus(Bench &b, wire::Call &c, const Caller &)
{
    return axisValue(b, c, false);
}
int16_t intCount(Bench &b, wire::Call &c, const Caller &)
{
    return axisValue(b, c, true);
}

} // namespace

void registerSecondCardRoutines()
{
    registerHandler("_n750_open", open);
    registerHandler("_n750_get_cardno", cardNo);
    registerHandler("_n750_initial_card", initialCard);
    registerHandler("_n750_get_cardVer", cardVer);
    registerHandler("_n750_reset_card", resetCard);
    registerHandler("_n750_close", close);
    registerHandler("_n750_link_interrupt", linkInterrupt);
    registerHandler("_n750_get_int_status", intStatus);
    registerHandler("_n750_get_int_count", intCount);
    registerN750AxisRoutines();
}

} // namespace sim
