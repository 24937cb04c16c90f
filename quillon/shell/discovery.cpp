// "Search Card": opens the three card libraries, boots and initialises the
// motion cards, classifies them by version, links the interrupt callbacks,
// loads the first card's automatic bus configuration and lists the cards.
#include <QAction>

#include "bus_files.h"
#include "state/card_family.h"
#include "cardlib_calls.h"
#include "error_list_form.h"
#include "main_window.h"
#include "ui/dialogs.h"

namespace shell {

namespace {

constexpr uint32_t kCardAddress = 0x3000004; // the raw read after discovery

// Runs one of the three open calls; a missing library counts as no cards.
template <class F> int16_t openLibrary(F call)
{
    // If the call throws before writing the caller's count, that count keeps its starting 0, and
    // the result 0 keeps the caller from reporting a duplicate card number.
    try {
        return call();
    } catch (const ui::ActionAborted &) {
        return 0;
    }
}

// Interrupt callbacks: they run on the libraries' threads and only store
// the source's status word, the number of callbacks and its interrupt count.
using IntQuery = int16_t (*)(int16_t, int16_t, int32_t *);
// The arrays must come in the order status, events, count, and share the index i. Exceptions end
// here because they must not travel into the library thread that made the call. A throw skips the
// remaining steps, so an event is counted only once the status query has returned.
template <size_t N>
void recordInterrupt(int16_t card, int16_t source, size_t i, IntQuery status, IntQuery count,
                     std::array<std::atomic<int32_t>, N> *arrays[3])
{
    int32_t value = 0;
    try {
        status(card, source, &value);
        (*arrays[0])[i].store(value);
        (*arrays[1])[i].fetch_add(1);
        count(card, source, &value);
        (*arrays[2])[i].store(value);
    } catch (const ui::ActionAborted &) {
    }
}

void motionInterrupt(int16_t card, int16_t node)
{
    if (card < 0 || card >= 16 || node < 1 || node > 12)
        return; // cards 16 and above have no entries
    AppState &s = app();
    std::array<std::atomic<int32_t>, 192> *arrays[3] = {&s.NodeIntStatus, &s.NodeIntEvents, &s.NodeIntCount};
    // Twelve entries per card: card 1, node 3 goes to index 14, and card 15, node 12 to 191, the
    // last of the 192.
    recordInterrupt(card, node, static_cast<size_t>(node - 1 + 12 * card), cardlib::_RVK_01_get_int_status,
                    cardlib::_RVK_01_get_int_count, arrays);
}

void secondCardInterrupt(int16_t card, int16_t axis)
{
    if (card < 0 || card >= 16 || axis < 0 || axis > 3)
        return;
    AppState &s = app();
    std::array<std::atomic<int32_t>, 64> *arrays[3] = {&s.AxisIntStatus, &s.AxisIntEvents, &s.AxisIntCount};
    // Axes count from 0, four to a card: card 2, axis 1 goes to index 9, and card 15, axis 3 to
    // 63, the last entry.
    recordInterrupt(card, axis, static_cast<size_t>(axis + 4 * card), cardlib::_n750_get_int_status,
                    cardlib::_n750_get_int_count, arrays);
}

QString n(int v)
{
    return QString::number(v);
}

} // namespace

void MainWindow::searchCard()
{
    AppState &s = app();
    if (s.SearchedOnce) {
        // Saved before anything below changes CurrentCardNo or reloads the tables, because the
        // save goes by the current card's number. The first search of a run skips it.
        saveAutoBusConfig();
        saveSecondCardAutoFile();
    }
    s.SearchedOnce = kTrue;
    motionErrors().unload();
    secondCardErrors().unload();
    s.ErrorLog = ErrorLogState{};
    s.N750ErrorLog = ErrorLogState{};

    int16_t count = 0;
    int16_t rt = openLibrary([&] { return cardlib::_RVK_01_open(&count); });
    s.CardCount = count;
    if (rt != 0) {
        ReportError("PCI_RVK_K01/K02/L01/L02/W01/W02 Master CardNo Duplicate");
        ReportError("_RVK_01_open  rt = " + n(rt));
    } else {
        for (auto &t : s.NodeTable)
            t.fill(0);
    }
    // Cleared so that a missing second library does not inherit the first count; 3 motion cards
    // would otherwise also appear as 3 second cards.
    count = 0;
    rt = openLibrary([&] { return cardlib::_n750_open(&count); });
    s.N750CardCount = count;
    if (rt != 0) {
        ReportN750Error("N750 Master CardNo Duplicate");
        ReportN750Error("_n750_open  rt = " + n(rt));
    }
    uint8_t dioCount = 0;
    rt = openLibrary([&] { return cardlib::_TALLIX_open_card(&dioCount); });
    s.J904CardCount = dioCount;
    if (rt != 0) {
        ReportError("PCI_J904 CardNo Duplicate");
        ReportError("_TALLIX_open  rt = " + n(rt));
    }

    // Motion cards win when both kinds are present; with neither, the earlier choice stays.
    if (s.CardCount > 0)
        s.SelectedKind.second = kFalse;
    else if (s.N750CardCount > 0)
        s.SelectedKind.second = kTrue;
    if (s.CardCount == 0 && s.N750CardCount == 0 && s.J904CardCount == 0)
        ui::msg("No Find PCI_N750 & PCI_RVK_K01/K02/L01/L02/W01/W02");

    // A count above 0 is enough to go on, even after an open that reported an error.
    if (s.CardCount > 0)
        initMotionCards();
    if (s.N750CardCount > 0)
        initSecondCards();
    enableMenusByCardKind();

    auto kFamilyCounted = [&] {
        const auto &v = s.VariantCounts;
        return v[K01] + v[K02] + v[L01] + v[L02] + v[W02] > 0;
    };
    // W01 is left out of the sum, so a bench with W01 cards alone skips the raw read. The value
    // read is not kept.
    if (kFamilyCounted()) {
        uint32_t value = 0;
        cardlib::_RVK_01_dword_read(s.CardNoBySeq[0], kCardAddress, &value);
    }
    if (s.MotionCardsFound == 0 && s.N750CardCount == 0 && s.J904CardCount == 0) {
        ReportError("No PCI-RVK-K01/K02/L01/L02/W01/W02 Master Card Found !");
        ReportN750Error("No PCI-N750 Master Card Found !");
        ReportN750Error("No PCI-J904 Card Found !");
    }
    s.N750Ready = kTrue;
    rebuildTree();
}

// Boots the cards one by one, initialises the bus once for all of them, then reads the versions.
// MotionCardsFound is cleared first and set at the very end, so an early return leaves it at 0 and
// searchCard() counts no motion cards as found.
void MainWindow::initMotionCards()
{
    AppState &s = app();
    s.VariantCounts.fill(0);
    s.MotionCardsFound = 0;
    // -1 marks a sequence position whose version has not been read.
    seqVersion_.fill(-1);
    int cards = std::min<int>(s.CardCount, kMaxCards);
    for (int k = 0; k < cards; ++k) {
        int16_t card = 0, running = 0;
        cardlib::_RVK_01_get_CardNo_seq(static_cast<int16_t>(k), &card);
        s.CardNoBySeq[static_cast<size_t>(k)] = card;
        cardlib::_RVK_01_check_card_running(card, &running);
        cardlib::_RVK_01_pci_initial(card);
        // Only a card that was not running has its boot result checked. One failure gives up the
        // whole initialisation, including the cards after it.
        if (running == 0) {
            int16_t rt = cardlib::_RVK_01_pci_initial(card);
            if (rt != 0) {
                ReportError("Can't boot PCI_RVK_01 Master Card !");
                ReportError("_RVK_01_pci_initial(CardNo:" + n(card) + ")  rt = " + n(rt));
                return;
            }
        }
    }
    int16_t rt = cardlib::_RVK_01_initial_bus2();
    // With 904 the results are fetched per card, and must be copied out before they are cleared.
    // The array holds 16 codes, so with 20 cards the last four are not listed.
    if (rt == 904) {
        int16_t codes[16] = {};
        cardlib::_RVK_01_get_cardtype_errorcode(codes);
        cardlib::_RVK_01_clear_cardtype_errorcode();
        for (int k = 0; k < std::min(cards, 16); ++k)
            if (codes[k] != 0)
                ReportError("_RVK_01_initial_bus2(CardNo:" + n(s.CardNoBySeq[static_cast<size_t>(k)]) +
                            ",  rt = " + n(codes[k]) + ")");
    } else if (rt != 0) {
        ReportError("_RVK_01_initial_bus2  rt = " + n(rt));
    }
    for (int k = 0; k < cards; ++k) {
        int16_t card = s.CardNoBySeq[static_cast<size_t>(k)];
        int16_t version = 0;
        rt = cardlib::_RVK_01_get_card_version(card, &version);
        if (rt != 0) {
            ReportError("_RVK_01_get_card_version(CardNo:" + n(card) + ",  rt = " + n(rt) + ")");
            // The card keeps its -1, is not counted and gets no interrupt callback from this
            // search; the others carry on.
            continue;
        }
        seqVersion_[static_cast<size_t>(k)] = version;
        s.CardsReady = kTrue;
        int variant = variantOf(version);
        // A negative variant leaves the card out of the counts, but its interrupt is still linked
        // below.
        if (variant >= 0)
            ++s.VariantCounts[static_cast<size_t>(variant)];
        cardlib::_RVK_01_link_interrupt(card, motionInterrupt);
    }
    int counted = 0;
    for (int16_t c : s.VariantCounts)
        counted += c;
    if (counted == 0)
        return;
    // Must be set before the load below, since LoadBusConfigFrom() copies CurrentCardNo into
    // BusConfigCard.
    s.CurrentCardNo = s.CardNoBySeq[0];
    int16_t version = 0;
    if (cardlib::_RVK_01_get_card_version(s.CurrentCardNo, &version) == 0)
        s.W01Mode = w01Mode(version) ? kTrue : kFalse;
    loadAutoBusConfig(s.CurrentCardNo);
    tools_[2]->setEnabled(true);
    const auto &v = s.VariantCounts;
    if (v[K01] + v[K02] + v[L01] + v[L02] + v[W02] > 0) {
        uint32_t value = 0;
        cardlib::_RVK_01_dword_read(s.CurrentCardNo, kCardAddress, &value);
    }
    s.MotionCardsFound = static_cast<int16_t>(counted);
}

// Initialises the cards in one loop and links them in a second, so an early return from the first
// links none of them and leaves the automatic file unread.
void MainWindow::initSecondCards()
{
    AppState &s = app();
    int cards = std::min<int>(s.N750CardCount, kSecondCards);
    for (int k = 0; k < cards; ++k) {
        int16_t card = 0;
        cardlib::_n750_get_cardno(static_cast<int16_t>(k), &card);
        s.N750CardNoBySeq[static_cast<size_t>(k)] = card;
        int16_t rt = cardlib::_n750_initial_card(card);
        // Code 26 ends the initialisation without a message; other nonzero codes write two lines
        // first.
        if (rt == 26)
            return;
        if (rt != 0) {
            ReportN750Error("Can't boot N750 Master Card !");
            ReportN750Error("N750_initial_card(CardNo:" + n(card) + ")  rt = " + n(rt));
            return;
        }
    }
    for (int k = 0; k < cards; ++k)
        cardlib::_n750_link_interrupt(s.N750CardNoBySeq[static_cast<size_t>(k)], secondCardInterrupt);
    loadSecondCardAutoFile();
}

} // namespace shell
