/*
 * Switches one card's handwheel between off, hardware and soft mode, and shows its counter and
 * inputs. The buttons and the "MPG Set" box write to the card; tick() reads everything back, so
 * the display follows the card and not the widgets. The jog lamps serve two purposes: jog inputs
 * normally, further axis-select inputs in soft mode, and the mode read in the same tick decides
 * which. Unloading the panel turns the handwheel off.
 */
#include "tallix_mpg_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "cardlib_calls.h"
#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/units.h"

namespace panels::dio {

namespace {

const QColor kWhite(255, 255, 255), kGreen(0, 255, 0), kCyan(0, 255, 255);

// Fills two grid columns, the lamp and its caption, so further text for the row belongs in column
// + 2. The lamp is returned for the caller to store, because tick() recolours it later.
ui::Lamp *lampRow(QGridLayout *g, int row, int column, QWidget *parent, const QString &name, const QString &caption)
{
    auto *lamp = new ui::Lamp(parent, name);
    lamp->setColor(kWhite);
    g->addWidget(lamp, row, column);
    g->addWidget(ui::captionLabel(parent, "lb" + name, caption), row, column + 1);
    return lamp;
}

QLabel *valueBox(QWidget *parent, const QString &name, const QString &text)
{
    QLabel *l = ui::valueLabel(parent, name, text);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    ui::fixValueSize(l, 120);
    return l;
}

} // namespace

TallixMpgPanel::TallixMpgPanel(int card) : TallixForm("frm_TALLIX_MPG", "TALLIX_MPG", card) {}

// "SoftEnable" has no handler: it is read at the moment "MPG Set" is switched on. Changing it
// afterwards does not change the mode until "MPG Set" goes off and on again.
QWidget *TallixMpgPanel::buildCommands(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(ui::captionLabel(box, "lbCardNoCaption", "Card No"), 0, 0);
    cardNoLabel_ = ui::label(box, "lb_CardNo");
    g->addWidget(cardNoLabel_, 0, 1);
    mpgSet_ = ui::checkBox(box, "MPG_Set_Check", "MPG Set");
    softEnable_ = ui::checkBox(box, "SoftEnable_Check", "SoftEnable");
    g->addWidget(mpgSet_, 1, 0);
    g->addWidget(softEnable_, 1, 1);
    // The 10 is only a suggestion in the box; the card receives an axis count when "Set" is
    // clicked, not at load.
    selectAxis_ = ui::textBox(box, "SelectAxis_Text", "10");
    selectAxis_->setMaximumWidth(60);
    auto *set = ui::button(box, "SelectAxis_Command", "Set");
    g->addWidget(selectAxis_, 2, 0);
    g->addWidget(set, 2, 1);
    g->addWidget(ui::captionLabel(box, "lbTotalAxisCaption", "TotalAxis"), 3, 0);
    totalAxis_ = valueBox(box, "TotalAxis_Label", "TotalAxis");
    g->addWidget(totalAxis_, 3, 1);
    auto *clear = ui::button(box, "ClearCounterCommand", "ClearCounter");
    counter_ = valueBox(box, "Counter_Label", "0");
    g->addWidget(clear, 4, 0);
    g->addWidget(counter_, 4, 1);

    // Switching on writes exactly one of the two enables, chosen by "SoftEnable".
    ui::onToggled(this, mpgSet_, [this](bool on) {
        if (!on) // the hardware disable ends either mode, whichever "SoftEnable" shows now
            cardlib::_TALLIX_set_mpg_enable(cardNo_, 0);
        else if (softEnable_->isChecked())
            cardlib::_TALLIX_set_mpg_soft_enable(cardNo_, 1);
        else
            cardlib::_TALLIX_set_mpg_enable(cardNo_, 1);
    });
    ui::onClick(this, set, [this] { setAxes(); });
    ui::onClick(this, clear, [this] { cardlib::_TALLIX_clear_mpg_counter(cardNo_); });
    return box;
}

// shape2_ mixes two kinds of lamp: entries 0 to 3 are axes, entries 4 and 5 the two enable states.
// Axis 4 and above must therefore never be looked up there; tick() takes those from shape3_.
QWidget *TallixMpgPanel::buildLamps(QWidget *root)
{
    auto *box = new QWidget(root);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);

    auto *axes = ui::frame(box, "Frame_Axis", "Axis Select");
    auto *ga = new QGridLayout(axes);
    for (int i = 0; i < 4; ++i)
        shape2_[static_cast<size_t>(i)] =
            lampRow(ga, i, 0, axes, ui::arrayName("Shape2", i), "Axis" + QString::number(i));
    shape2_[4] = lampRow(ga, 4, 0, axes, ui::arrayName("Shape2", 4), "MPG Enable");
    shape2_[5] = lampRow(ga, 5, 0, axes, ui::arrayName("Shape2", 5), "MPG Soft Enable");
    row->addWidget(axes);

    auto *jog = ui::frame(box, "Frame_Jog", "Jog Status");
    auto *gj = new QGridLayout(jog);
    const char *const jogs[] = {"JogX+", "JogX-", "JogY+", "JogY-", "JogZ+", "JogZ-"};
    for (int i = 0; i < 6; ++i) {
        shape3_[static_cast<size_t>(i)] = lampRow(gj, i, 0, jog, ui::arrayName("Shape3", i), jogs[i]);
        // The second caption names the axis the same input selects in soft mode. Row i is axis 4 +
        // i, so "JogY-" at i = 3 also reads "(Axis7)".
        gj->addWidget(ui::captionLabel(jog, ui::arrayName("lbSoftAxis", i), "(Axis" + QString::number(4 + i) + ")"), i,
                      2);
    }
    row->addWidget(jog);

    auto *ratio = ui::frame(box, "Frame_Ratio", "Ratio");
    auto *gr = new QGridLayout(ratio);
    const char *const ratios[] = {"Ratio X1", "Ratio X10", "Ratio X100"};
    for (int i = 0; i < 3; ++i)
        shape4_[static_cast<size_t>(i)] = lampRow(gr, i, 0, ratio, ui::arrayName("Shape4", i), ratios[i]);
    gr->setRowStretch(3, 1);
    row->addWidget(ratio);
    return box;
}

void TallixMpgPanel::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    v->addWidget(buildCommands(root));
    v->addWidget(buildLamps(root));
    v->addStretch(1);
    timer1_ = new ui::FormTimer(root, "Timer1", 50, [this] { run([this] { tick(); }); });
}

// Writes nothing to the card. A mode or axis count already set there stays, and the first tick
// shows it.
void TallixMpgPanel::onLoad()
{
    takeCardNo();
    timer1_->setEnabled(true);
}

// The disable is sent whatever "MPG Set" shows, so a mode that was already on when the panel
// loaded is ended too.
void TallixMpgPanel::onUnload()
{
    // Hardware disable ends soft mode as well: the handwheel is off.
    cardlib::_TALLIX_set_mpg_enable(cardNo_, 0);
    timer1_->setEnabled(false);
}

// A refused entry is dropped without a message, and "TotalAxis" goes on showing the count the card
// holds.
void TallixMpgPanel::setAxes()
{
    // Only a whole number the argument can carry goes to the card; the
    // library refuses counts above 10 itself.
    const std::optional<double> n = ui::toReal(selectAxis_->text());
    // The empty result must be tested first, as *n may not be read without a value. The range test
    // has to precede the cast, because converting a double that does not fit uint16_t is
    // undefined. A value of 2.5 fails against its floor of 2, NaN fails because it differs from
    // itself, and infinity fails the upper limit.
    if (!n || *n != std::floor(*n) || *n < 0 || *n > 65535)
        return;
    cardlib::_TALLIX_set_mpg_soft_axes(cardNo_, static_cast<uint16_t>(*n));
}

void TallixMpgPanel::tick()
{
    int32_t counter = 0;
    cardlib::_TALLIX_get_mpg_counter(cardNo_, &counter);
    ui::setText(counter_, ui::plain(int64_t(counter)));
    // Starting from zero means that a call which leaves its argument untouched shows as off or 0
    // and not as a random value.
    uint16_t enable = 0, soft = 0, axes = 0, ratio = 0, jog = 0, total = 0;
    cardlib::_TALLIX_get_mpg_enable(cardNo_, &enable);
    shape2_[4]->setColor(enable == 1 ? ui::lampOn() : kWhite);
    cardlib::_TALLIX_get_mpg_soft_enable(cardNo_, &soft);
    shape2_[5]->setColor(soft == 1 ? ui::lampOn() : kWhite);
    // Read once and used for both lamp loops below, so that a single tick cannot treat the jog
    // lamps in both ways.
    const bool softMode = soft == 1;
    // In soft mode the jog inputs are axis-select inputs 4..9.
    cardlib::_TALLIX_get_mpg_axis_io_state(cardNo_, &axes);
    // Hardware mode stops after axis 3 and leaves shape3_ to the jog reading. In soft mode a word
    // of 0x0040 has bit 6 set, so i = 6 lights shape3_[2], the row captioned "(Axis6)".
    for (int i = 0; i < (softMode ? 10 : 4); ++i) {
        ui::Lamp *lamp = i < 4 ? shape2_[static_cast<size_t>(i)] : shape3_[static_cast<size_t>(i - 4)];
        lamp->setColor(axes >> i & 1 ? kGreen : kWhite);
    }
    cardlib::_TALLIX_get_mpg_ratio_io_state(cardNo_, &ratio);
    // Bit order follows the captions: bit 0 is X1, bit 1 X10 and bit 2 X100, so a reading of 2
    // lights "Ratio X10".
    for (int i = 0; i < 3; ++i)
        shape4_[static_cast<size_t>(i)]->setColor(ratio >> i & 1 ? kGreen : kWhite);
    // Skipped in soft mode, since it would paint over the axis colours just set on the same lamps.
    // A jog word of 0x09 lights "JogX+" (bit 0) and "JogY-" (bit 3), in cyan where axis selection
    // uses green.
    if (!softMode) {
        cardlib::_TALLIX_get_jog_io_state(cardNo_, &jog);
        for (int i = 0; i < 6; ++i)
            shape3_[static_cast<size_t>(i)]->setColor(jog >> i & 1 ? kCyan : kWhite);
    }
    // Read back from the card, so after "Set" this shows the count it actually took.
    cardlib::_TALLIX_get_mpg_soft_axes(cardNo_, &total);
    ui::setText(totalAxis_, ui::plain(int64_t(total)));
}

} // namespace panels::dio
