/*
 * Drives one digital module with 16 inputs and 16 outputs, or 32 of each when wide_ is set; the
 * narrow form has no filter row and no test buttons. build creates the controls and then
 * connectHandlers wires them. onLoad shows the module's mode and output words while loading_
 * blocks the handlers that would send them back, and last starts the timer, whose tick refreshes
 * lamps and counters. After that a switch sends the word of its own port through outputClicked.
 * onUnload sets the outputs inactive and stops the timer.
 */
#include "q_panel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/picture_switch.h"

namespace panels::modules {

using namespace state;

QPanel::QPanel(bool wide, int card, int nodeIndex)
    : NodePanel(wide ? "frm64Q" : "frm32Q", card, nodeIndex, wide ? Kind64Q : Kind32Q), wide_(wide)
{
}

void QPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    v->setSizeConstraint(QLayout::SetFixedSize);
    auto *head = ui::frame(root, "fmVersion", "Module");
    auto *g = new QGridLayout(head);
    int c = 0;
    for (auto [capName, cap, val] : {std::tuple{"Label_CardNo", "Card", "lb_CardNo"},
                                     {"Label_NodeID", "Node", "lb_NodeID"},
                                     {"Label_SlotID", "Slot", "lb_SlotID"},
                                     {"Label_Version", "Version", "lbVersion"},
                                     {"Label_SubVersion", "Sub Version", "lbSubVersion"}}) {
        g->addWidget(ui::captionLabel(head, capName, cap), 0, c++);
        auto *l = ui::label(head, val, "");
        l->setMinimumWidth(36);
        g->addWidget(l, 0, c++);
    }
    auto *row = new QHBoxLayout;
    errHandle_ = ui::checkBox(head, "chkOutputErrorHandle", "Error handle");
    enable_ = ui::checkBox(head, "chkOutputEnable", "Active");
    row->addWidget(errHandle_);
    row->addWidget(enable_);
    if (wide_) {
        filterBox_ = ui::checkBox(head, "chk_Filter", "Set");
        filter_ = ui::textBox(head, "txt_filter", "1");
        filter_->setMaximumWidth(70);
        row->addWidget(ui::captionLabel(head, "lblFilter", "Filter"));
        row->addWidget(filter_);
        row->addWidget(filterBox_);
    }
    row->addStretch(1);
    // c is 10 by now, five captions and five values, so this row spans the full width of the one
    // above.
    g->addLayout(row, 1, 0, 1, c);
    v->addWidget(head);

    const int ports = wide_ ? 2 : 1;
    for (int j = 0; j < ports; ++j)
        v->addWidget(inputFrame(root, ui::arrayName("fmDInput", j),
                                wide_ ? QString("Input X%1-X%2").arg(j * 16).arg(j * 16 + 15) : QString("Input"),
                                j * 16, lamps_));
    for (int j = 0; j < ports; ++j) {
        outFrames_[static_cast<size_t>(j)] =
            outputFrame(root, ui::arrayName("fmDOutput", j),
                        wide_ ? (j == 0 ? QString("Output(Relay)") : QString("Output Y16-Y31")) : QString("Output"),
                        j * 16, boxes_);
        v->addWidget(outFrames_[static_cast<size_t>(j)]);
    }

    auto *err = ui::frame(root, "frmError", "Fr Error");
    errorFrame_ = err;
    auto *eh = new QHBoxLayout(err);
    // ErrorCounters::build installs a grid on the widget it is given. The frame already has a
    // layout of its own, so the counters need a separate widget.
    auto *counters = new QWidget(err);
    counters_.build(counters);
    eh->addWidget(counters);
    if (wide_) {
        auto *tests = new QVBoxLayout;
        for (int i = 0; i < 3; ++i)
            tests->addWidget(ui::button(err, ui::arrayName("cmd_Test", i), "Test" + QString::number(i + 1)));
        tests->addStretch(1);
        eh->addLayout(tests);
    }
    v->addWidget(err);
    connectHandlers();
}

void QPanel::connectHandlers()
{
    timer1_ = new ui::FormTimer(root(), "Timer1", 25, [this] { run([this] { tick(); }); });
    // For the narrow panel build fills only the first 16 entries of boxes_, so the loop must stop
    // there.
    const int n = wide_ ? 32 : 16;
    for (int k = 0; k < n; ++k)
        ui::onToggled(this, boxes_[static_cast<size_t>(k)], [this, k](bool) { outputClicked(k); });
    ui::onToggled(this, enable_,
                  [this](bool on) { cardlib::_RVK_01_set_nl_output_active(card_, node_, 0, on ? 1 : 0); });
    ui::onToggled(this, errHandle_, [this](bool on) {
        if (loading_)
            return;
        markUnread(errHandle_, false, {});
        // The narrow panel's outputs are on port 1, so port 0 is written only for the wide one.
        if (wide_)
            cardlib::_RVK_01_set_nl_output_value_error_handle(card_, node_, 0, 0, on ? 1 : 0);
        cardlib::_RVK_01_set_nl_output_value_error_handle(card_, node_, 0, 1, on ? 1 : 0);
    });
    if (!wide_)
        return;
    ui::onToggled(this, filterBox_, [this](bool on) { filterSet(on); });
    // A filter text that is no 16-bit integer is marked as it is typed; "Set" then sends no filter value.
    ui::onChanged(this, filter_, [this](const QString &t) {
        markBad(filter_, !ui::toWhole(t, 16), "Filter: an integer from -32768 to 32767");
    });
    QWidget *r = root();
    ui::onClick(this, r->findChild<QPushButton *>("cmd_Test_0"), [this] {
        QRandomGenerator g(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
        test1(g.generateDouble());
    });
    ui::onClick(this, r->findChild<QPushButton *>("cmd_Test_1"), [this] {
        // Each switch that changes goes through outputClicked, so the outputs come on one after
        // another and up to 32 words are sent, with a pause of 1 ms after each.
        for (int k = 0; k < 32; ++k)
            boxes_[static_cast<size_t>(k)]->setChecked(true);
    });
    ui::onClick(this, r->findChild<QPushButton *>("cmd_Test_2"), [this] {
        for (int k = 0; k < 32; ++k)
            boxes_[static_cast<size_t>(k)]->setChecked(false);
    });
}

void QPanel::test1(double r)
{
    // r x 32768 rounds to 32768 for r close to 1: computed in 32 bits, bits 0-15 taken.
    const auto n = static_cast<uint32_t>(ui::roundEven(r * 32768.0));
    // Switches 16 to 31 get the inverse of 0 to 15. r = 0.5 gives 16384, which is bit 14 alone: of
    // the first sixteen only switch 14 is ticked, of the second sixteen only switch 30 is not.
    for (int i = 0; i < 16; ++i) {
        const bool bit = (n >> i) & 1;
        boxes_[static_cast<size_t>(i)]->setChecked(bit);
        boxes_[static_cast<size_t>(16 + i)]->setChecked(!bit);
    }
}

void QPanel::onLoad()
{
    AppState &s = app();
    support_ = counterSupport(s.CurrentCardVersion);
    // Set before the first module call: the handlers and tick use these members as the module's
    // address too.
    card_ = static_cast<int16_t>(card());
    node_ = static_cast<int16_t>(nodeId());
    slot_ = s.CurrentSlotId;
    QWidget *r = root();
    showAddress(r, card_, node_, slot_);
    int16_t version = 0;
    cardlib::_RVK_01_get_slave_version(card_, node_, 0, &version);
    ui::setText(r->findChild<QLabel *>("lbVersion"), ui::plain(int64_t(version)));
    ui::sleepMs(2);
    ui::setText(r->findChild<QLabel *>("lbSubVersion"), readSubVersion(card_, node_));
    errorFrame_->setVisible(s.EngineeringMode != 0);

    // Everything read here is shown under the guard: the box's handler would
    // give both ports the mode of port 1, and a switch would send a part of
    // its port's word.
    loading_ = true;
    int16_t mode = 0;
    // Port 1 is an output port in both forms, so one read serves either.
    const bool modeRead = cardlib::_RVK_01_get_nl_output_value_error_handle(card_, node_, 0, 1, &mode) == 0;
    ui::sleepMs(1);
    markUnread(errHandle_, !modeRead, "Error handle");
    if (modeRead && mode != 0)
        errHandle_->setChecked(true);
    const int ports = wide_ ? 2 : 1;
    for (int j = 0; j < ports; ++j) {
        // Frame 0 is port 0 on the wide panel but port 1 on the narrow one.
        const int16_t port = wide_ ? static_cast<int16_t>(j) : int16_t{1};
        int16_t word = 0;
        const bool read = cardlib::_RVK_01_get_nl_output_value(card_, node_, 0, port, &word) == 0;
        ui::sleepMs(1);
        // A word that could not be read is unknown, not 0: it is not written back.
        markUnread(outFrames_[static_cast<size_t>(j)], !read, "Output word");
        if (!read)
            continue;
        for (int i = 0; i < 16; ++i)
            boxes_[static_cast<size_t>(j * 16 + i)]->setChecked((static_cast<uint16_t>(word) >> i) & 1);
        // All sixteen switches now match the word, so wordOf gives back exactly what was read.
        // This has to come after the loop: with only some switches set, it would clear outputs
        // that are on.
        cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, port, wordOf(boxes_, j * 16));
        ui::sleepMs(1);
    }
    loading_ = false;
    fitWindow(this);
    timer1_->setEnabled(true);
}

void QPanel::onUnload()
{
    NodePanel::onUnload();
    // Sends 0 through the same call as the Active box, so that the outputs are not left active
    // when the panel goes away.
    cardlib::_RVK_01_set_nl_output_active(card_, node_, 0, 0);
    timer1_->setEnabled(false);
}

void QPanel::setEngineering(bool on)
{
    // Before loading there is nothing to change, as onLoad reads the engineering mode itself.
    if (!isLoaded())
        return;
    errorFrame_->setVisible(on);
    fitWindow(this);
}

void QPanel::tick()
{
    const int ports = wide_ ? 2 : 1;
    for (int j = 0; j < ports; ++j) {
        int16_t word = 0;
        cardlib::_RVK_01_get_nl_input_value(card_, node_, 0, static_cast<int16_t>(j), &word);
        showWord(lamps_, j * 16, word);
    }
    // The wide panel reads every group on any card. The narrow one leaves Channel, Tx and Rx at 0
    // unless the card version has counter support.
    if (!errorFrame_->isHidden())
        counters_.read(card_, node_, slot_, wide_ || support_);
}

void QPanel::outputClicked(int k)
{
    if (loading_)
        return;
    // A port is written as a whole word, so a click sends the fifteen neighbours too: on the wide
    // panel k = 20 gives first = 16, frame 1 and switches 16 to 31.
    const int first = wide_ ? (k / 16) * 16 : 0;
    markUnread(outFrames_[static_cast<size_t>(first / 16)], false, {});
    cardlib::_RVK_01_set_nl_output_value(card_, node_, 0, outPort(k), wordOf(boxes_, first));
    ui::sleepMs(1);
}

// Switches the filter of both ports first. The value follows whether the box was ticked or
// unticked, and is left out when the text is not a 16-bit integer.
void QPanel::filterSet(bool on)
{
    for (int16_t port = 0; port < 2; ++port)
        cardlib::_RVK_01_set_nl_input_filter_enable(card_, node_, 0, port, on ? 1 : 0);
    const std::optional<int64_t> v = ui::toWhole(filter_->text(), 16);
    if (!v)
        return;
    for (int16_t port = 0; port < 2; ++port)
        cardlib::_RVK_01_set_nl_input_filter(card_, node_, 0, port, static_cast<int16_t>(*v));
}

} // namespace panels::modules
