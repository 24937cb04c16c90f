/*
 * Supplies the pieces that module panels are put together from: frames of lamps and switches, the
 * conversion between 16-bit port words and rows of sixteen controls, and the error counters. A
 * frame builder writes its control pointers into the caller's array of 64, and showWord and wordOf
 * later index that same array, so first has to match between them. ErrorCounters keeps its own
 * pointers, so its build must run before its read.
 */
#include "module_parts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <tuple>

#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/picture_switch.h"
#include "ui/units.h"

namespace panels::modules {

QString readSubVersion(int16_t card, int16_t node)
{
    // The request goes out first and the reply is fetched 2 ms later. The two digits for d[0] keep
    // the text unambiguous: 1 and 0x15 give 115, while 0x11 and 5 give 1105 and not 115 as well.
    cardlib::_RVK_01_send_message(card, node, 0, 0x2000, 1, 0x40, 0, 0, 0, 0);
    ui::sleepMs(2);
    int16_t type = 0, length = 0, d[4] = {};
    int32_t value = 0;
    cardlib::_RVK_01_get_message(card, node, 0, 0x2000, 1, &type, &value, &length, &d[0], &d[1], &d[2], &d[3]);
    return ui::hex(d[1], 16) + ui::hex(d[0], 16, 2);
}

bool counterSupport(int version)
{
    return (version >= 96 && version <= 127) || (version >= 138 && version <= 143);
}

void ErrorCounters::build(QWidget *frame)
{
    auto *g = new QGridLayout(frame);
    auto box = [frame](const char *name) {
        auto *t = ui::textBox(frame, name, "0");
        t->setReadOnly(true);
        t->setMaximumWidth(90);
        return t;
    };
    // check refers to the member itself, so the loop stores each new box straight into the object.
    // boxes points to the first of one or two slots; a null b means there is no second, and
    // boxes[1] is then not touched.
    struct Row {
        QCheckBox *&check;
        const char *name, *caption, *a, *b;
        QLineEdit **boxes;
    };
    QLineEdit *pdoTx[2] = {};
    const Row rows[] = {
        {pdoTx_, "chkPdoTxErr", "PDO Tx Err", "txtPdoTxErr", nullptr, pdoTx},
        {pdoRx_, "chkPdoRxErr", "PDO Rx Err", "txtPdoRxErr1", "txtPdoRxErr2", txtPdoRx_.data()},
        {pdoCh_, "chkPdoChannelErr", "PDO Ch Err", "txtPdoChannelAErr", "txtPdoChannelBErr", txtPdoCh_.data()},
        {tx_, "chkTxErr", "Tx Err", "txtChannelAErr", "txtChannelBErr", txtTx_.data()},
        {rx_, "chkRxErr", "Rx Err", "txtRxErr1", "txtRxErr2", txtRx_.data()},
    };
    int r = 0;
    for (const Row &row : rows) {
        row.check = ui::checkBox(frame, row.name, row.caption);
        g->addWidget(row.check, r, 0);
        row.boxes[0] = box(row.a);
        g->addWidget(row.boxes[0], r, 1);
        if (row.b) {
            row.boxes[1] = box(row.b);
            g->addWidget(row.boxes[1], r, 2);
        }
        ++r;
    }
    txtPdoTx_ = pdoTx[0];
    g->addWidget(ui::captionLabel(frame, "lblErrCnt", "Slave Err"), r, 0);
    errCnt_ = ui::label(frame, "lb_errcnt", "0");
    g->addWidget(errCnt_, r, 1);
}

namespace {

// Setting a line edit's text drops its selection even when nothing changes. Panels come here on
// timer ticks, so equal text is left alone and a value can still be selected and copied.
void show(QLineEdit *box, int64_t v)
{
    const QString t = ui::plain(v);
    if (box->text() != t)
        box->setText(t);
}

int16_t flag(const QCheckBox *b)
{
    return b->isChecked() ? 1 : 0;
}

} // namespace

// The state of a row's check box goes along as the last argument of its call, so a ticked box acts
// on every read of that group until it is unticked.
void ErrorCounters::read(int16_t card, int16_t node, int16_t slot, bool support, unsigned gated)
{
    int32_t a = 0, b = 0;
    cardlib::_RVK_01_pdo_Tx_error(card, node, slot, &a, flag(pdoTx_));
    show(txtPdoTx_, a);
    a = b = 0;
    cardlib::_RVK_01_pdo_Rx_error(card, node, slot, &a, &b, flag(pdoRx_));
    show(txtPdoRx_[0], a);
    show(txtPdoRx_[1], b);
    struct Pair {
        Group group;
        std::array<QLineEdit *, 2> &boxes;
        std::function<void(int32_t *, int32_t *)> read;
    };
    const Pair pairs[] = {
        {Channel, txtPdoCh_,
         [&](int32_t *x, int32_t *y) { cardlib::_RVK_01_pdo_Channel_error(card, node, slot, x, y, flag(pdoCh_)); }},
        {Tx, txtTx_, [&](int32_t *x, int32_t *y) { cardlib::_RVK_01_Tx_error(card, x, y, flag(tx_)); }},
        {Rx, txtRx_, [&](int32_t *x, int32_t *y) { cardlib::_RVK_01_Rx_error(card, node, slot, x, y, flag(rx_)); }},
    };
    // With gated = Channel | Tx = 3 and no support, 3 & 4 is 0 and Rx is read, while 3 & 2 is not
    // 0, so Tx is skipped. a and b are zeroed each time, or a skipped group would show the
    // previous one's values.
    for (const Pair &p : pairs) {
        a = b = 0;
        if (support || !(gated & p.group))
            p.read(&a, &b);
        show(p.boxes[0], a);
        show(p.boxes[1], b);
    }
    int32_t n = 0;
    cardlib::_RVK_01_slave_error(card, node, slot, &n);
    ui::setText(errCnt_, ui::plain(int64_t(n)));
}

QGroupBox *inputFrame(QWidget *parent, const QString &name, const QString &caption, int first,
                      std::array<ui::Lamp *, 64> &lamps, const QString &pointPrefix, PointNames names)
{
    // Only the caption starts over; object names and array slots use first + i either way. For
    // first = 16 the first lamp is number 16, captioned X16 or, with PerFrame, X0. first may be at
    // most 48, or the slots run past the 64.
    const int base = names == PointNames::PerFrame ? 0 : first;
    auto *f = ui::frame(parent, name, caption);
    auto *g = new QGridLayout(f);
    g->setHorizontalSpacing(4);
    for (int i = 0; i < 16; ++i) {
        auto *cap = ui::captionLabel(f, ui::arrayName("lblX", first + i), pointPrefix + QString::number(base + i));
        cap->setAlignment(Qt::AlignCenter);
        g->addWidget(cap, 0, i);
        auto *l = new ui::Lamp(f, ui::arrayName("Shape2", first + i));
        lamps[static_cast<size_t>(first + i)] = l;
        g->addWidget(l, 1, i, Qt::AlignCenter);
    }
    return f;
}

QGroupBox *outputFrame(QWidget *parent, const QString &name, const QString &caption, int first,
                       std::array<ui::PictureSwitch *, 64> &boxes, const QString &pointPrefix, PointNames names)
{
    const int base = names == PointNames::PerFrame ? 0 : first;
    auto *f = ui::frame(parent, name, caption);
    auto *g = new QGridLayout(f);
    g->setHorizontalSpacing(4);
    for (int i = 0; i < 16; ++i) {
        auto *cap = ui::captionLabel(f, ui::arrayName("lblY", first + i), pointPrefix + QString::number(base + i));
        cap->setAlignment(Qt::AlignCenter);
        g->addWidget(cap, 0, i);
        auto *s = ui::pictureSwitch(f, ui::arrayName("Check1", first + i));
        boxes[static_cast<size_t>(first + i)] = s;
        g->addWidget(s, 1, i, Qt::AlignCenter);
    }
    return f;
}

void showWord(const std::array<ui::Lamp *, 64> &lamps, int first, int16_t word)
{
    const auto w = static_cast<uint16_t>(word);
    for (int i = 0; i < 16; ++i)
        lamps[static_cast<size_t>(first + i)]->setColor((w >> i) & 1 ? ui::lampOn() : ui::lampOff());
}

int16_t wordOf(const std::array<ui::PictureSwitch *, 64> &boxes, int first)
{
    uint16_t w = 0;
    for (int i = 0; i < 16; ++i)
        if (boxes[static_cast<size_t>(first + i)]->isChecked())
            w = static_cast<uint16_t>(w | (1u << i));
    // Switch 15 lands in the sign bit: switches 0 and 15 give 0x8001, returned as -32767 with the
    // same bits.
    return static_cast<int16_t>(w);
}

void markBad(QLineEdit *box, bool bad, const QString &why)
{
    // A good box is reset only if its background fill is on, so calling this on each keystroke
    // leaves an unmarked box alone.
    if (bad) {
        ui::setBackground(box, QColor(255, 200, 200));
        box->setToolTip(why);
    } else if (box->autoFillBackground()) {
        box->setPalette(QPalette());
        box->setAutoFillBackground(false);
        box->setAccessibleDescription(QString());
        box->setToolTip(QString());
    }
}

void markUnread(QWidget *w, bool unread, const QString &what)
{
    w->setToolTip(unread ? what + ": could not be read from the module" : QString());
}

void fitWindow(ui::Form *f)
{
    QWidget *r = f->root();
    if (!r)
        return;
    // Root first: the parent's preferred size depends on the root's, so the other order would fit
    // the window to the old size.
    r->adjustSize();
    if (QWidget *p = r->parentWidget())
        p->adjustSize();
}

QGroupBox *moduleHead(QWidget *parent)
{
    auto *f = ui::frame(parent, "fmVersion", "Module");
    auto *h = new QHBoxLayout(f);
    for (auto [capName, cap, val] : {std::tuple{"Label_CardNo", "Card", "lb_CardNo"},
                                     {"Label_NodeID", "Node", "lb_NodeID"},
                                     {"Label_SlotID", "Slot", "lb_SlotID"},
                                     {"Label_Version", "Version", "lbVersion"},
                                     {"Label_SubVersion", "Sub Version", "lbSubVersion"}}) {
        h->addWidget(ui::captionLabel(f, capName, cap));
        auto *l = ui::label(f, val, "");
        l->setMinimumWidth(40);
        h->addWidget(l);
    }
    h->addStretch(1);
    return f;
}

void showAddress(QWidget *root, int16_t card, int16_t node, int16_t slot)
{
    // The labels are looked up by object name anywhere below root, so a panel may place them in
    // any frame but must keep the three names.
    ui::setText(root->findChild<QLabel *>("lb_CardNo"), ui::plain(int64_t(card)));
    ui::setText(root->findChild<QLabel *>("lb_NodeID"), ui::plain(int64_t(node)));
    ui::setText(root->findChild<QLabel *>("lb_SlotID"), ui::plain(int64_t(slot)));
}

} // namespace panels::modules
