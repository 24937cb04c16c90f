// "Scan Slave": starts every motion card's ring, reads which nodes answer,
// and rebuilds the resource tree with one entry per recognised slave, filling
// the per-card node lists on the way.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

#include "state/card_family.h"
#include "cardlib_calls.h"
#include "error_list_form.h"
#include "main_window.h"
#include "state/slave_kinds.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace shell {

namespace {

constexpr int16_t kCouplerStatus = 0x623F; // w0 socket number, w2 status
constexpr int16_t kCouplerFault = 0x623E;  // w0 fault code, w1 = 1 when it stands
constexpr int16_t kReadRequest = 0x40;

QString n(int v)
{
    return QString::number(v);
}

// Odd indexes are the normal pictures and even ones their selected form: 3 gives the axis icon, 4
// the same icon with a frame. An index outside 1 to 4 gets the I/O module icon.
QPixmap picture(int index)
{
    QStyle *st = QApplication::style();
    QStyle::StandardPixmap p = QStyle::SP_DriveHDIcon; // I/O modules
    if (index == 1 || index == 2)
        p = QStyle::SP_ComputerIcon; // cards
    else if (index == 3 || index == 4)
        p = QStyle::SP_MediaPlay; // axes
    QPixmap pm = st->standardIcon(p).pixmap(16, 16);
    if (index % 2 == 0) {
        // The selected picture: the entry's picture framed in the highlight colour.
        QPainter paint(&pm);
        paint.setPen(QPen(QApplication::palette().color(QPalette::Highlight), 2));
        // Drawn one pixel inside the edge so that the two-pixel pen is not cut off.
        paint.drawRect(pm.rect().adjusted(1, 1, -1, -1));
    }
    return pm;
}

// Cards, axes and I/O modules, each with its picture for the selected entry.
QIcon treeImage(int normal, int selected)
{
    QIcon icon(picture(normal));
    icon.addPixmap(picture(selected), QIcon::Selected);
    return icon;
}

} // namespace

// Reads one object of a node: send, 2 ms, read, 2 ms when asked.
std::array<int16_t, 4> readObject(int card, int node, int16_t index, bool trailingWait)
{
    // Both result codes are dropped, so callers get no sign of a failed read; words that the read
    // does not fill stay 0.
    std::array<int16_t, 4> w{};
    int16_t type = 0, length = 0;
    int32_t value = 0;
    cardlib::_RVK_01_send_message(static_cast<int16_t>(card), static_cast<int16_t>(node), 0, index, 0, kReadRequest, 0,
                                  0, 0, 0);
    // Request and answer are separate calls, and the pause gives the node time to reply before the
    // answer is fetched.
    ui::sleepMs(2);
    cardlib::_RVK_01_get_message(static_cast<int16_t>(card), static_cast<int16_t>(node), 0, index, 0, &type, &value,
                                 &length, &w[0], &w[1], &w[2], &w[3]);
    if (trailingWait)
        ui::sleepMs(2);
    return w;
}

// Runs in two passes: the first starts each ring and stores the card's node mask in NodeTable, the
// second builds the tree from those masks. Node panels are unloaded first because the node lists
// they were opened from are about to be rebuilt.
void MainWindow::scanSlave()
{
    AppState &s = app();
    UnloadNodePanels();
    // The delay is used once: the flag is cleared here, so later scans start at once until it is
    // set again.
    if (s.RescanDelayPending) {
        ui::sleepMs(350);
        s.RescanDelayPending = kFalse;
    }
    s.SlavesScanned = kTrue;
    for (int k = 0; k < std::min<int>(s.CardCount, kMaxCards); ++k) {
        int16_t card = s.CardNoBySeq[static_cast<size_t>(k)];
        // A failed start is reported but does not skip the card; its tables are still read. The
        // label is rewritten on each pass, so after the loop it shows the result of the last card
        // only.
        int16_t rt = cardlib::_RVK_01_start_ring(card, 0);
        if (rt != 0) {
            ReportError("_RVK_01_start_ring(CardNo:" + n(card) + ")  rt = " + n(rt));
            ui::setText(lbErr_, ui::hex(rt, 16));
        } else {
            ui::setText(lbErr_, QString());
        }
        // Keeps the index within the 32 table columns; card numbers 0 to 31 map to themselves.
        size_t c = static_cast<size_t>(card) % kMaxCards;
        int16_t table = 0;
        // The stored tables change only when this read succeeds. After a failure the card keeps
        // the device table and node mask of an earlier scan, and the tree is built from those.
        if (cardlib::_RVK_01_get_device_table(card, &table) == 0) {
            s.DeviceTable[c] = table;
            int32_t mask = 0;
            cardlib::_RVK_01_get_node_table(card, &mask);
            s.NodeTable[c][0] = mask;
        }
        int16_t version = 0;
        rt = cardlib::_RVK_01_get_card_version(card, &version);
        if (rt != 0) {
            ReportError("_RVK_01_get_node_table(CardNo:" + n(card) + ")  rt = " + n(rt));
        } else if (s.NodeTable[c][0] == 0) {
            bool wide = (version >= 96 && version <= 126) || version > 137;
            ReportError(wide ? "K01/K02/L01/L02/W02/W01 Card " + n(card) + " No slave found!"
                             : "W01 Card" + n(card) + " No slave found!");
        }
    }
    rebuildTree();
}

// The order matters: addSlaveEntries looks up its parent among the card entries, so these must
// exist before any slave is added.
void MainWindow::rebuildTree()
{
    ClearResourceTree();
    addCardEntries();
    for (int k = 0; k < std::min<int>(app().CardCount, kMaxCards); ++k)
        addSlaveEntries(k);
}

// Keys number the cards across the three groups, starting at 1. With two motion cards and one
// second card, the motion cards get 1 and 2, the second card 3 and the first digital-I/O card 4. A
// card left out of the tree still uses up its key, so a key always leads back to the same sequence
// index.
void MainWindow::addCardEntries()
{
    AppState &s = app();
    auto add = [this](int key, const QString &text) {
        auto *it = new QTreeWidgetItem(tvRes_, {text});
        it->setData(0, Qt::UserRole, QString(QChar(key)));
        it->setIcon(0, treeImage(1, 2));
        it->setExpanded(true);
    };
    for (int k = 0; k < std::min<int>(s.CardCount, kMaxCards); ++k) {
        int16_t card = s.CardNoBySeq[static_cast<size_t>(k)];
        // A version code outside the known ranges gives -1 and the card gets no entry, which also
        // keeps its slaves out of the tree.
        int variant = variantOf(seqVersion_[static_cast<size_t>(k)]);
        if (variant >= 0)
            add(k + 1, variantText(variant) + ui::str(int64_t(card)));
    }
    for (int k = 0; k < std::min<int>(s.N750CardCount, kSecondCards); ++k) {
        // Starting at 0 keeps a card out of the tree when its version is not filled in, since 0
        // fails the range test below.
        int16_t card = 0, version = 0;
        cardlib::_n750_get_cardno(static_cast<int16_t>(k), &card);
        cardlib::_n750_get_cardVer(card, &version);
        if (version > 262 && version <= 336)
            add(k + s.CardCount + 1, "N750 CardID" + ui::str(int64_t(card)));
    }
    for (int k = 0; k < std::min<int>(s.J904CardCount, kDioCards); ++k) {
        uint16_t card = 0, id = 0;
        cardlib::_TALLIX_get_card_no(static_cast<uint8_t>(k), &card);
        cardlib::_TALLIX_get_hardware_id(static_cast<uint8_t>(card), &id);
        if (id != 0)
            add(k + s.N750CardCount + s.CardCount + 1, "J904 CardID" + ui::str(int64_t(card)));
    }
}

// Turns the node mask of one card into tree entries and the axis, motion and servo lists. It takes
// the sequence index, but the tables are indexed by card number, so both seq and c are in use
// here.
void MainWindow::addSlaveEntries(int seq)
{
    AppState &s = app();
    int16_t card = s.CardNoBySeq[static_cast<size_t>(seq)];
    if (card < 0 || card >= kMaxCards)
        return;
    size_t c = static_cast<size_t>(card);
    // Only this card's column is cleared, so the lists of the other cards survive. AxisNodes and
    // ServoNodes keep old values, which the zeroed counts put out of use.
    s.AxisNodeCount[c] = s.MotionNodeCount[c] = s.ServoNodeCount[c] = 0;
    for (int i = 0; i < kNodes; ++i) {
        s.MotionNodes[static_cast<size_t>(i)][c] = 0;
        s.NodePresent[static_cast<size_t>(i)][c] = kFalse;
    }
    // The card's entry carries the key of its sequence index.
    QTreeWidgetItem *parent = nullptr;
    // Stays null when the card got no entry. Its nodes are then still marked present and couplers
    // still checked, but nothing enters the tree or the lists.
    for (int i = 0; i < tvRes_->topLevelItemCount(); ++i)
        if (tvRes_->topLevelItem(i)->data(0, Qt::UserRole).toString() == QString(QChar(seq + 1)))
            parent = tvRes_->topLevelItem(i);
    QString family = familyText(seqVersion_[static_cast<size_t>(seq)]);
    auto append = [&](std::array<std::array<int16_t, kMaxCards>, kNodes> &list, std::array<int16_t, kMaxCards> &count,
                      int node) {
        // The tables have 12 rows per card, so a further node is counted but not stored.
        if (count[c] < kNodes)
            list[static_cast<size_t>(count[c])][c] = static_cast<int16_t>(node);
        ++count[c];
    };
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i <= 30; ++i) {
            // Bit i stands for node i + 1: a mask of 0x5 has bits 0 and 2 set and yields nodes 1
            // and 3.
            if (!(s.NodeTable[c][static_cast<size_t>(w)] & (1 << i)))
                continue;
            // NodePresent has only 12 rows, so this check must come before the write below. Each
            // such bit brings up its own message, and the scan goes on with the next one.
            if (i >= kNodes) {
                ui::msg("Error! NodeID have to less then(or equal) 12.");
                continue;
            }
            int node = i + 1;
            s.NodePresent[static_cast<size_t>(i)][c] = kTrue;
            int32_t type = 0, identity = 0;
            cardlib::_RVK_01_get_devicetype(card, static_cast<int16_t>(node), 0, &type, &identity);
            // Done before the kind lookup, so a coupler's faults are reported even if it is not a
            // recognised slave.
            if (identity == 0x2000)
                couplerCheck(card, node);
            const SlaveKind *kind = findSlaveKind(static_cast<uint32_t>(type), static_cast<uint32_t>(identity));
            if (!kind || !parent)
                continue;
            int number = i + 1 + 32 * w;
            auto *it = new QTreeWidgetItem(
                parent, {family + kind->label + ui::str(int64_t(card)) + " ," + ui::str(int64_t(number))});
            it->setIcon(0, treeImage(kind->image, kind->selectedImage));
            // The flags are tested one by one, so a slave can enter several lists; one without
            // flags appears in the tree only.
            if (kind->lists & ListAxis)
                append(s.AxisNodes, s.AxisNodeCount, number);
            if (kind->lists & ListMotion)
                append(s.MotionNodes, s.MotionNodeCount, number);
            if (kind->lists & ListServo)
                append(s.ServoNodes, s.ServoNodeCount, number);
        }
    }
}

// The texts end inside an open parenthesis, which the caller closes after adding the node number.
// Every code up to 6 shares the general text, and an unknown code gives an empty string, which the
// caller takes as nothing to show.
static QString couplerMessage(int16_t code)
{
    if (code <= 6)
        return "HX_Module Error. (At HXC with Node ";
    switch (code) {
    case 7:
        return "HX_Module Node number error. (At HXC with Node ";
    case 8:
        return "HX_Module is over 8 modules. (At HXC with Node ";
    case 9:
        return "HX_1PY/PW Module is over 4 modules. (At HXC with Node ";
    case 10:
        return "HX_PZ Module is over 1 modules. (At HXC with Node ";
    default:
        return QString();
    }
}

// Reads the coupler's status object and, when a status word is flagged, its fault object. Only the
// low four bits count: 0x31 is flagged, 0x33 is not.
void MainWindow::couplerCheck(int card, int node)
{
    // Bit 0 alone of a status word asks for the module-fault object.
    auto faultFlagged = [](int16_t w) { return (w & 0xF) == 1; };
    // A fault code counts only while w1 is 1; otherwise the code in w0 is passed over silently.
    auto report = [&](const std::array<int16_t, 4> &w) {
        if (w[1] != 1)
            return;
        QString m = couplerMessage(w[0]);
        if (!m.isEmpty())
            ui::msg(m + n(node) + ")");
    };
    std::array<int16_t, 4> w = readObject(card, node, kCouplerStatus, true);
    if (faultFlagged(w[2])) {
        w = readObject(card, node, kCouplerFault, true);
        report(w);
    }
    if (faultFlagged(w[0])) {
        w = readObject(card, node, kCouplerFault, true);
        report(w);
    }
}

} // namespace shell
