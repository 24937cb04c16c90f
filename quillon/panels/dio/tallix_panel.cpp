/*
 * Shows and drives the 32 outputs and 32 inputs of one card, handled as four ports of eight bits.
 * Loading copies the card's outputs into the switches while initialising_ keeps their handlers
 * from writing; after that each click sends all four ports. The timer refreshes the inputs,
 * hardware ID and version, but not the outputs. The handwheel and interrupt panels are opened for
 * the same card by way of the shared current card number.
 */
#include "tallix_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cardlib_calls.h"
#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/picture_switch.h"
#include "ui/units.h"

namespace panels::dio {

namespace {

// Switch or lamp k belongs to port k / 8, bit k % 8: Y13 is bit 5 of port 1. The arrays are
// indexed by 8 * port + j throughout.
constexpr int kPorts = 4;

// The lamp colours, as the card's panels give them in BGR.
QColor inputOn()
{
    // In BGR order the lowest byte is red, so this is full red and the off colour, 0x000080, a
    // dark red.
    return ui::bgr(0x0000FF);
}
QColor inputOff()
{
    return ui::bgr(0x000080);
}

} // namespace

TallixPanel::TallixPanel(int card) : TallixForm("frm_TALLIX", "TALLIX", card) {}

// Called once for each direction: with outputs true it fills check1_, otherwise shape2_. Both must
// be filled before onLoad() and tick() run, as these use the pointers unchecked.
QWidget *TallixPanel::buildPorts(QWidget *root, bool outputs)
{
    auto *box = new QWidget(root);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    for (int port = 0; port < kPorts; ++port) {
        const int first = 8 * port;
        auto *f =
            ui::frame(box, ui::arrayName(outputs ? "Frame_Output" : "Frame_Input", port), outputs ? "Output" : "Input");
        auto *g = new QGridLayout(f);
        g->setContentsMargins(4, 2, 4, 2);
        g->setVerticalSpacing(1);
        for (int j = 0; j < 8; ++j) {
            const int k = first + j;
            const QString text = (outputs ? "Y" : "X") + QString::number(k);
            // Eight bits are laid out as two blocks of four rows, each block two columns wide. Bit
            // 6 goes to row 2 with its caption in column 2 and its switch or lamp in column 3.
            g->addWidget(ui::captionLabel(f, ui::arrayName(outputs ? "lbY" : "lbX", k), text), j % 4, (j / 4) * 2);
            if (outputs) {
                check1_[static_cast<size_t>(k)] = ui::pictureSwitch(f, ui::arrayName("Check1", k));
                g->addWidget(check1_[static_cast<size_t>(k)], j % 4, (j / 4) * 2 + 1);
                // The handler need not know which switch changed, because outputClicked() rebuilds
                // every port from all the switches.
                ui::onToggled(this, check1_[static_cast<size_t>(k)], [this](bool) { outputClicked(); });
            } else {
                shape2_[static_cast<size_t>(k)] = new ui::Lamp(f, ui::arrayName("Shape2", k));
                shape2_[static_cast<size_t>(k)]->setFixedSize(16, 16);
                g->addWidget(shape2_[static_cast<size_t>(k)], j % 4, (j / 4) * 2 + 1);
            }
        }
        row->addWidget(f);
    }
    return box;
}

QWidget *TallixPanel::buildCommands(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(ui::captionLabel(box, "lbCardNoCaption", "Card No"), 0, 0);
    cardNoLabel_ = ui::label(box, "lb_CardNo");
    g->addWidget(cardNoLabel_, 0, 1);
    g->addWidget(ui::captionLabel(box, "lbHardwareIDCaption", "HardwareID"), 1, 0);
    hardwareId_ = ui::valueLabel(box, "HardwareIDLabel", "HardwareID");
    g->addWidget(hardwareId_, 1, 1);
    g->addWidget(ui::captionLabel(box, "lbFPGAVerCaption", "FPGA Version"), 2, 0);
    fpgaVer_ = ui::valueLabel(box, "FPGAVerLabel", "FPGA Version");
    g->addWidget(fpgaVer_, 2, 1);
    for (QLabel *l : {hardwareId_, fpgaVer_}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        ui::fixValueSize(l, 90);
    }

    check2_ = ui::checkBox(box, "Check2", "DIO Error handle");
    outputAll_ = ui::checkBox(box, "GPIO_Output_All", "DIO Output All");
    auto *mpg = ui::button(box, "MPG_Command", "MPG");
    auto *interrupt = ui::button(box, "Interrupt_Command", "Interrupt");
    auto *close = ui::button(box, "Close_Card", "Close_Card");
    g->addWidget(check2_, 0, 2);
    g->addWidget(outputAll_, 1, 2);
    g->addWidget(mpg, 0, 3);
    g->addWidget(interrupt, 1, 3);
    g->addWidget(close, 2, 3);

    // Controls the panel carries without behaviour.
    g->addWidget(ui::textBox(box, "K02_error_handle", "1"), 0, 4);
    g->addWidget(ui::button(box, "Error_handle", "Error_handle"), 1, 4);
    g->addWidget(ui::checkBox(box, "Timer2_Check", "Timer2_set"), 2, 4);
    g->addWidget(ui::button(box, "Get_02_io", "Get_02_io"), 0, 5);
    g->addWidget(ui::textBox(box, "Display_02_io"), 1, 5);
    g->addWidget(ui::textBox(box, "Display_02_io_get"), 2, 5);

    // onLoad() also changes this box to show the card's setting; the guard keeps the value just
    // read from being written back.
    ui::onToggled(this, check2_, [this](bool on) {
        if (!initialising_)
            cardlib::_TALLIX_set_output_error_handle(cardNo_, on ? 1 : 0);
    });
    // Needs no guard, as onLoad() never sets this box.
    ui::onToggled(this, outputAll_, [this](bool on) { outputAll(on); });
    ui::onClick(this, mpg, [this] { showSubPanel("frm_TALLIX_MPG"); });
    ui::onClick(this, interrupt, [this] { showSubPanel("frm_TALLIX_Interrupt"); });
    ui::onClick(this, close, [] { cardlib::_RVK_01_close(); });
    return box;
}

void TallixPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    v->addWidget(buildPorts(root, true));
    v->addWidget(buildPorts(root, false));
    v->addWidget(buildCommands(root));
    v->addStretch(1);
    timer1_ = new ui::FormTimer(root, "Timer1", 20, [this] { run([this] { tick(); }); });
    timer2_ = new ui::FormTimer(root, "Timer2", 50, [] {});
}

// Brings the switches in line with the card before the user can click. Without this a first click
// would write the other outputs from stale switches.
void TallixPanel::onLoad()
{
    takeCardNo();
    // The switches show the card's outputs; setting them must write nothing.
    initialising_ = true;
    // Bit j of the port's byte sets switch 8 * port + j: a value of 0x81 on port 1 checks Y8 and
    // Y15 and unchecks the six between.
    for (int port = 0; port < kPorts; ++port) {
        uint8_t value = 0;
        cardlib::_TALLIX_get_output(cardNo_, static_cast<uint16_t>(port), &value);
        for (int j = 0; j < 8; ++j)
            check1_[static_cast<size_t>(8 * port + j)]->setChecked(value >> j & 1);
    }
    uint16_t handle = 0;
    cardlib::_TALLIX_get_output_error_handle(cardNo_, &handle);
    // Only a reading of exactly 1 counts as on.
    check2_->setChecked(handle == 1);
    // Must come after the last setChecked() above; cleared earlier, the remaining changes would be
    // taken for clicks and written to the card.
    initialising_ = false;
    timer1_->setEnabled(true);
}

// Only stops the timers. The outputs stay as they were last written, so closing the panel does not
// switch them off.
void TallixPanel::onUnload()
{
    timer1_->setEnabled(false);
    timer2_->setEnabled(false);
}

void TallixPanel::outputClicked()
{
    if (initialising_)
        return;
    // Every click writes all four ports from the switches' checked states,
    // so every picture shows its state again (after "DIO Output All" the
    // others still show the all-on or all-off picture).
    for (ui::PictureSwitch *c : check1_)
        c->setPicture(c->isChecked());
    // Packs eight switches into each byte. With only Y8 and Y11 checked, port 1 gets 1 | 8 = 9 and
    // the other ports get 0.
    for (int port = 0; port < kPorts; ++port) {
        uint8_t value = 0;
        for (int j = 0; j < 8; ++j)
            if (check1_[static_cast<size_t>(8 * port + j)]->isChecked())
                value |= static_cast<uint8_t>(1u << j);
        cardlib::_TALLIX_set_output(cardNo_, static_cast<uint16_t>(port), value);
    }
    ui::sleepMs(1);
}

// Since the checked states survive, the next single click undoes the all-on or all-off. If only Y0
// was checked and Y1 is then clicked, port 0 gets 3 and the other ports 0.
void TallixPanel::outputAll(bool on)
{
    // Only the pictures change: each switch keeps what it holds.
    for (ui::PictureSwitch *c : check1_)
        c->setPicture(on);
    for (int port = 0; port < kPorts; ++port)
        cardlib::_TALLIX_set_output(cardNo_, static_cast<uint16_t>(port), on ? 255 : 0);
}

// The assignment must come before show(), or the other panel could load with a different card's
// number. If no panel of that kind exists for this card nothing opens, but the current card number
// has been changed all the same.
void TallixPanel::showSubPanel(const char *kind)
{
    // The other panel copies the current card number when it loads: make
    // that this panel's card, whichever card the tree selected since.
    state::app().CurrentJ904CardNo = cardNo_;
    if (ui::Form *f = ui::Form::find(QString::fromLatin1(kind), cardNo_))
        f->show();
}

void TallixPanel::tick()
{
    // One byte per port, bit j for lamp 8 * port + j: a value of 0x05 on port 2 lights X16 and X18
    // and darkens the other six.
    for (int port = 0; port < kPorts; ++port) {
        uint8_t value = 0;
        cardlib::_TALLIX_get_input(cardNo_, static_cast<uint16_t>(port), &value);
        for (int j = 0; j < 8; ++j)
            shape2_[static_cast<size_t>(8 * port + j)]->setColor(value >> j & 1 ? inputOn() : inputOff());
    }
    // Read again on each tick, so the placeholder texts give way at the first one. The ID is shown
    // in hex, the version through the same plain format as the card number.
    uint16_t id = 0, version = 0;
    cardlib::_TALLIX_get_hardware_id(cardNo_, &id);
    ui::setText(hardwareId_, ui::hex(id));
    cardlib::_TALLIX_get_fpga_version(cardNo_, &version);
    ui::setText(fpgaVer_, ui::plain(int64_t(version)));
}

} // namespace panels::dio
