/*
 * Runs a repeating reopen, compare, move, wait and reset cycle over the motion cards as a state
 * machine: tick() does the work of the current step_, and a step picks the next one only when it
 * reaches its end. start() has to size ref_ first, because the steps walk it. The first round only
 * records the slaves of each card and goes straight to the reset; later rounds compare against
 * that record. Errors go through fail(), which counts them and stops the test at the sixth, so a
 * step returns as soon as fail() gives false.
 */
#include "bus_endurance.h"

#include <algorithm>

#include "cardlib_calls.h"
#include "error_list_form.h"
#include "state/app_state.h"

namespace shell {

namespace {

constexpr int kStopAfter = 5;       // failures tolerated; the next one stops the test
constexpr int16_t kStillBusy = 321; // a move refused while the slave is busy: not a failure
constexpr int kMoves = 51;
constexpr int32_t kStep = 200; // pulses of one move

QString n(int64_t v)
{
    return QString::number(v);
}
// The parts are joined without separators, so the caller's text brings its own: card 2,
// "_RVK_01_reset_card  rt = " and status 7 give "Card:2_RVK_01_reset_card  rt = 7".
QString cardLine(int card, const char *what, int16_t st)
{
    return "Card:" + n(card) + what + n(st);
}
QString nodeLine(int card, int node, const char *what, int16_t st)
{
    return "Card:" + n(card) + "Node:" + n(node) + what + n(st);
}
QString slotLine(int card, int node, int slot, const char *what, int16_t st)
{
    return "Card:" + n(card) + "Node:" + n(node) + "Slot:" + n(slot) + what + n(st);
}

// How step 2 moves a node, by its identity.
enum class Motion { None, Drive, PulseMode1, SlotZero };

// Works from the values record() stored, so move() and waitDone() agree on which nodes take part.
// Drive needs both the device type and identity 0x6000; the same type with another identity gives
// None, and that node is neither moved nor polled.
Motion motionOf(int32_t deviceType, int32_t identity)
{
    const auto dt = static_cast<uint32_t>(deviceType);
    if (dt == 0x04020192 && identity == 0x6000)
        return Motion::Drive;
    if (dt == 0x1C100191)
        return Motion::PulseMode1;
    if (dt == 0x14100191 || dt == 0x11210191) // NL-4PX Mode2, HX1PW
        return Motion::SlotZero;
    return Motion::None;
}

// Bit 0 stands for node 1, so mask 0x5 holds nodes 1 and 3. Node 0 would shift by a negative
// count, which is undefined; the callers loop from 1 to 12.
bool present(int32_t mask, int node)
{
    return (mask >> (node - 1)) & 1;
}

} // namespace

BusEndurance::BusEndurance(std::function<void()> stopBox, std::function<void(const QString &)> caption)
    : stopBox_(std::move(stopBox)), caption_(std::move(caption))
{
}

// The cards must already be open: passes_ at 0 makes the first tick call record(), which queries
// them without opening anything.
void BusEndurance::start()
{
    motionErrors().unload();
    state::app().ErrorLog = state::ErrorLogState{};
    // One reference per opened card: a bench may open all 32.
    ref_.assign(static_cast<size_t>(std::clamp<int>(state::app().CardCount, 0, state::kMaxCards)), CardRef{});
    passes_ = failures_ = 0;
    step_ = 1;
    running_ = true;
    closed_ = false;
}

void BusEndurance::stop()
{
    // Cleared first because fail() can get here from inside a step through stopBox_; fail() then
    // returns false and that step ends.
    running_ = false;
    if (!closed_)
        return;
    // Step 4 closed the cards and no step 1 followed: open and start them
    // again, comparing nothing, so the rest of the program finds them open.
    closed_ = false;
    int16_t count = 0;
    cardlib::_RVK_01_open(&count);
    cardlib::_RVK_01_initial_bus2();
    for (size_t k = 0; k < ref_.size(); ++k) {
        int16_t card = 0;
        cardlib::_RVK_01_get_CardNo_seq(static_cast<int16_t>(k), &card);
        cardlib::_RVK_01_start_ring(card, 0);
    }
}

void BusEndurance::tick()
{
    if (!running_)
        return;
    // After a start the steps run 1, 4, then 1, 2, 3, 4 over and over, with step 3 repeated on as
    // many ticks as the moves take.
    switch (step_) {
    case 1:
        if (passes_ == 0)
            record();
        else
            reopen();
        break;
    case 2:
        move();
        break;
    case 3:
        waitDone();
        break;
    default:
        resetCards();
        break;
    }
}

// The count covers the whole test, not one pass. Failures 1 to 5 return true and the step carries
// on with its next call; the sixth makes 6 > 5 and calls stopBox_. Callers test the status first,
// so only a nonzero one is counted, and on false they must return at once, before more cards are
// touched or step_ changes.
bool BusEndurance::fail(const QString &line)
{
    ReportError("Times" + n(passes_));
    ReportError(line);
    if (++failures_ > kStopAfter)
        stopBox_();
    return running_;
}

void BusEndurance::record()
{
    for (size_t k = 0; k < ref_.size(); ++k) {
        CardRef &c = ref_[k];
        c.card = state::app().CardNoBySeq[k];
        if (int16_t st = cardlib::_RVK_01_get_node_table(c.card, &c.mask);
            st && !fail(cardLine(c.card, "_RVK_01_get_node_table  rt = ", st)))
            return;
        for (int node = 1; node <= 12; ++node) {
            if (!present(c.mask, node))
                continue;
            // Stored at node - 1, the index the later steps use; nodes absent from the mask keep
            // their zeros.
            NodeRef &r = c.nodes[static_cast<size_t>(node - 1)];
            if (int16_t st =
                    cardlib::_RVK_01_get_devicetype(c.card, static_cast<int16_t>(node), 0, &r.deviceType, &r.identity);
                st && !fail(nodeLine(c.card, node, "_RVK_01_get_devicetype  rt = ", st)))
                return;
            if (int16_t st = cardlib::_RVK_01_get_slave_version(c.card, static_cast<int16_t>(node), 0, &r.version);
                st && !fail(nodeLine(c.card, node, "_RVK_01_get_slave_version  rt = ", st)))
                return;
        }
    }
    // Nothing is moved in this round. Going to the reset closes the cards, so the next step 1 is a
    // real reopen with passes_ at 1.
    step_ = 4;
}

// Repeats the queries of record() on freshly opened cards and counts each difference as a failure.
// The recorded mask, types and versions are not updated, so a slave that changed for good is
// reported again on each later pass.
void BusEndurance::reopen()
{
    int16_t count = 0;
    // Only an open that succeeded leaves the cards open: after a failed one a
    // stop must still open them again.
    if (int16_t st = cardlib::_RVK_01_open(&count); st == 0)
        closed_ = false;
    else if (!fail("_RVK_01_open  rt = " + n(st)))
        return;
    if (int16_t st = cardlib::_RVK_01_initial_bus2(); st && !fail("_RVK_01_initial_bus  rt = " + n(st)))
        return;
    for (size_t k = 0; k < ref_.size(); ++k) {
        CardRef &c = ref_[k];
        // Starts from the recorded number, so a lookup that fails without writing still leaves a
        // card to name in the messages.
        int16_t card = c.card;
        if (int16_t st = cardlib::_RVK_01_get_CardNo_seq(static_cast<int16_t>(k), &card);
            st && !fail(cardLine(card, "_RVK_01_get_CardNo_seq  rt = ", st)))
            return;
        if (int16_t st = cardlib::_RVK_01_start_ring(card, 0);
            st && !fail(cardLine(card, "_RVK_01_start_ring  rt = ", st)))
            return;
        // Only the status of this call is checked; the table value is not used.
        int16_t table = 0;
        if (int16_t st = cardlib::_RVK_01_get_device_table(card, &table);
            st && !fail(cardLine(card, "_RVK_01_get_device_table  rt = ", st)))
            return;
        // Cleared so that a read that fails without writing cannot leave the mask of the pass
        // before to be compared.
        c.current = 0;
        if (int16_t st = cardlib::_RVK_01_get_node_table(card, &c.current);
            st && !fail(cardLine(card, "_RVK_01_get_node_table  rt = ", st)))
            return;
        // The masks are compared as a whole, so several changes make one failure: old 7 and new 11
        // mean node 3 is gone and node 4 is new.
        if (c.current != c.mask &&
            !fail("Card:" + n(card) + "_OldSlaveBit = " + n(c.mask) + "_NewSlaveBit = " + n(c.current)))
            return;
        // Goes by the recorded mask: a lost slave is still queried, a new one is not. One lost
        // slave can cost three failures in a pass, the mask line and the two queries, if both
        // return errors.
        for (int node = 1; node <= 12; ++node) {
            if (!present(c.mask, node))
                continue;
            const NodeRef &r = c.nodes[static_cast<size_t>(node - 1)];
            NodeRef now;
            const QString at = "Card:" + n(card) + "Node:" + n(node);
            if (int16_t st = cardlib::_RVK_01_get_devicetype(card, static_cast<int16_t>(node), 0, &now.deviceType,
                                                             &now.identity);
                st) {
                // A failed read skips the comparisons below, which would otherwise report
                // differences against values that were never read.
                if (!fail(nodeLine(card, node, "_RVK_01_get_devicetype rt = ", st)))
                    return;
            } else {
                if (now.identity != r.identity &&
                    !fail(at + "_OldIdentityObject = " + n(r.identity) + "_NewIdentityObject = " + n(now.identity)))
                    return;
                if (now.deviceType != r.deviceType &&
                    !fail(at + "_OldDeviceType = " + n(r.deviceType) + "_NewDeviceType = " + n(now.deviceType)))
                    return;
            }
            if (int16_t st = cardlib::_RVK_01_get_slave_version(card, static_cast<int16_t>(node), 0, &now.version);
                st) {
                if (!fail(nodeLine(card, node, "_RVK_01_get_slave_version  rt = ", st)))
                    return;
            } else if (now.version != r.version &&
                       !fail(at + "_OldVersion = " + n(r.version) + "_NewVersion = " + n(now.version))) {
                return;
            }
        }
    }
    step_ = 2;
}

// Only starts the moves; waitDone() polls for their end on later ticks. Pass 0 never gets here
// because record() skips this step, so the first distance used is -200 and the next is 200.
void BusEndurance::move()
{
    // Back and forth: each pass undoes the one before, so a night's run leaves
    // every axis where it started instead of walking it into a limit.
    const int32_t distance = passes_ % 2 ? -kStep : kStep;
    for (const CardRef &c : ref_) {
        const int16_t card = c.card;
        for (int16_t node = 1; node <= 12; ++node) {
            if (!present(c.mask, node))
                continue;
            const NodeRef &r = c.nodes[static_cast<size_t>(node - 1)];
            const Motion kind = motionOf(r.deviceType, r.identity);
            if (kind == Motion::None)
                continue;
            // A line for one slot of a pulse module in mode 1, for the node otherwise.
            auto line = [&](int16_t slot, const char *what, int16_t st) {
                return kind == Motion::PulseMode1 ? slotLine(card, node, slot, what, st)
                                                  : nodeLine(card, node, what, st);
            };
            // The limit polarities of a slot from its status, then servo on.
            auto prepare = [&](int16_t slot) {
                int32_t status = 0;
                if (int16_t st = cardlib::_RVK_01_motion_status(card, node, slot, &status);
                    st && !fail(line(slot, "_RVK_01_motion_status  rt = ", st)))
                    return false;
                // This test and the next are independent: status 0x4000 sets only the PEL
                // polarity, 0xC000 sets both, and a status with bits 14 to 31 clear sets neither.
                if (status & 0x4000) {
                    if (int16_t st = cardlib::_RVK_01_nl_4px_set_PEL_polarity(card, node, slot, 1);
                        st && !fail(line(slot, "_RVK_01_nl_4px_set_PEL_polarity  rt = ", st)))
                        return false;
                }
                if (static_cast<uint32_t>(status) & 0xFFFF8000u) {
                    if (int16_t st = cardlib::_RVK_01_nl_4px_set_MEL_polarity(card, node, slot, 1);
                        st && !fail(line(slot, "_RVK_01_nl_4px_set_MEL_polarity  rt = ", st)))
                        return false;
                }
                int16_t st = cardlib::_RVK_01_ipo_set_svon(card, node, slot, 1);
                // True when the call worked or its failure was tolerated; false means the test has
                // stopped and move() must return.
                return !st || fail(line(slot, "_RVK_01_ipo_set_svon  rt = ", st));
            };
            auto moves = [&] {
                for (int i = 0; i < kMoves; ++i) {
                    // The calls follow each other without a wait, so later ones can meet a slave
                    // still busy with an earlier move. Other errors count one by one, and the loop
                    // can end the test halfway.
                    int16_t st = cardlib::_RVK_01_start_tr_move(card, node, 0, distance, 0, 10000, 0.1, 0.1);
                    if (st && st != kStillBusy && !fail(nodeLine(card, node, "_RVK_01_start_tr_move  rt = ", st)))
                        return false;
                }
                return true;
            };
            if (kind == Motion::Drive) {
                if (int16_t st = cardlib::_RVK_01_ipo_set_svon(card, node, 0, 1);
                    st && !fail(nodeLine(card, node, "_RVK_01_set_servo  rt = ", st)))
                    return;
                if (!moves())
                    return;
            } else if (kind == Motion::PulseMode1) {
                for (int16_t slot = 0; slot < 4; ++slot) {
                    if (!prepare(slot))
                        return;
                    if (int16_t st =
                            cardlib::_RVK_01_nl_4px_md1_start_move(card, node, slot, 2000, 0, 1000, 0.1, 0.1, 1, 1);
                        st && !fail(line(slot, "_RVK_01_nl_4px_md1_start_move  rt = ", st)))
                        return;
                }
            } else if (!prepare(0) || !moves()) {
                // The order of the operands matters: moves() is not issued when prepare() has
                // stopped the test.
                return;
            }
        }
    }
    step_ = 3;
}

// Asks each moving slot once and returns, so the thread that ticks is not held up while the axes
// run.
void BusEndurance::waitDone()
{
    int64_t sum = 0;
    for (const CardRef &c : ref_) {
        for (int16_t node = 1; node <= 12; ++node) {
            if (!present(c.mask, node))
                continue;
            const NodeRef &r = c.nodes[static_cast<size_t>(node - 1)];
            const Motion kind = motionOf(r.deviceType, r.identity);
            if (kind == Motion::None)
                continue;
            // Has to match the slots move() started: four for a pulse module in mode 1, slot 0
            // alone for the others.
            const int16_t slotCount = kind == Motion::PulseMode1 ? 4 : 1;
            for (int16_t slot = 0; slot < slotCount; ++slot) {
                int16_t done = 0;
                int16_t st = cardlib::_RVK_01_motion_done(c.card, node, slot, &done);
                // A slot with status 0 and done 0 adds nothing. If one slot still gives done = 1,
                // the sum is 1, step_ stays 3 and the next tick asks again.
                sum += st + done;
                // A node that stopped answering would keep this step waiting
                // for ever: it counts as a failure, so the test ends after six.
                if (st &&
                    !fail(kind == Motion::PulseMode1 ? slotLine(c.card, node, slot, "_RVK_01_motion_done rt = ", st)
                                                     : nodeLine(c.card, node, "_RVK_01_motion_done rt = ", st)))
                    return;
            }
        }
    }
    // With no node to move the sum stays 0 and the step is passed on its first tick.
    if (sum == 0)
        step_ = 4;
}

// The library is closed only after the loop over the cards has finished. If a failure stops the
// test before that, closed_ is still false and stop() has nothing to reopen.
void BusEndurance::resetCards()
{
    for (size_t k = 0; k < ref_.size(); ++k) {
        int16_t card = ref_[k].card;
        if (int16_t st = cardlib::_RVK_01_get_CardNo_seq(static_cast<int16_t>(k), &card);
            st && !fail(cardLine(card, "_RVK_01_get_CardNo_seq  rt = ", st)))
            return;
        if (int16_t st = cardlib::_RVK_01_reset_card(card);
            st && !fail(cardLine(card, "_RVK_01_reset_card  rt = ", st)))
            return;
    }
    cardlib::_RVK_01_close();
    closed_ = true;
    // Shown before the increment: the recording round shows 0 and the first compared pass shows 1,
    // so the caption gives the number of finished compare passes.
    caption_(n(passes_));
    ++passes_;
    step_ = 1;
}

} // namespace shell
