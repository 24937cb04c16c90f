/*
 * Loads the four output channels of a module into the controls and then polls them. onLoad reads
 * the address and versions, takes over each channel's range, code and offset, and starts the timer
 * only after that; the tick then shows the read-back value, the alarm and the value the slider
 * stands for. loaded_ stays false during the load, which tells the range handler to leave a newly
 * set channel disabled. activated_ is cleared here and set by the first "Apply"; unloading makes
 * the outputs inactive again.
 */
#include "ao_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "ao_panel_ranges.h"
#include "cardlib_calls.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"
#include "ui/units.h"

namespace panels::modules {

using namespace state;

AoPanel::AoPanel(int card, int nodeIndex) : NodePanel("frm4AO", card, nodeIndex, Kind4AO) {}

void AoPanel::onLoad()
{
    loaded_ = false;
    activated_ = false;
    timer1_->setEnabled(false);
    ticks_ = 0;
    blinkRed_ = false;
    AppState &s = app();
    card_ = static_cast<int16_t>(card());
    node_ = static_cast<int16_t>(nodeId());
    slot_ = s.CurrentSlotId;
    QWidget *r = root();
    showAddress(r, card_, node_, slot_);
    support_ = counterSupport(s.CurrentCardVersion);

    int16_t version = 0;
    cardlib::_RVK_01_get_slave_version(card_, node_, 0, &version);
    ui::setText(r->findChild<QLabel *>("lbVersion"), ui::plain(int64_t(version)));
    ui::sleepMs(2);
    ui::setText(r->findChild<QLabel *>("lbSubVersion"), readSubVersion(card_, node_));

    // Cleared before the channels load, because selecting a range during the load can set disabled
    // again.
    for (Channel &c : ch_) {
        c.alarm = false;
        c.disabled = false;
    }
    for (int i = 0; i < 4; ++i)
        loadChannel(i);

    timer1_->setEnabled(true);
    loaded_ = true;
    errorFrame_->setVisible(s.EngineeringMode != 0);
    fitWindow(this);
}

void AoPanel::loadChannel(int i)
{
    Channel &c = at(i);
    c.slider->setValue(0);
    const uint16_t st = status(i);
    if (st & kAoErrorHandleBit)
        c.errorHandle->setChecked(true);
    if (st & kAoOverRangeBit)
        c.overRange->setChecked(true);
    // A module without a usable range (bits 4: NULL) is set to code 0.
    const int bits = aoRangeBits(st);
    // A change of index runs rangeSelected, which may zero the module's offset and set its range,
    // so the code and offset are read only afterwards.
    c.mode->setCurrentIndex(bits == 4 ? 0 : bits);
    showUnits(i, c.mode->currentIndex());

    const uint16_t code = readCode(i);
    ui::sleepMs(2);
    int16_t offset = 0;
    cardlib::_RVK_01_nl_4ao_get_output_offset_value(card_, node_, slot_, chan(i), &offset);
    c.offset = offset;
    ui::sleepMs(2);
    // Read-back code minus offset can leave 0..65535; written back unclamped
    // a small negative difference would drive the output near full scale.
    const uint16_t value = aoClamp(int64_t(code) - offset);
    c.value = value;
    c.slider->setValue(value);
    ui::setText(c.out, aoValueText(c.mode->currentIndex(), value, over(i)));
    writeCode(i, value);
    c.offsetText->setText(ui::plain(int64_t(offset)));
}

void AoPanel::onUnload()
{
    loaded_ = false;
    NodePanel::onUnload();
    cardlib::_RVK_01_set_nl_output_active(card_, node_, slot_, 0);
    timer1_->setEnabled(false);
}

void AoPanel::setEngineering(bool on)
{
    // Nothing is lost before the load: onLoad sets the frame from EngineeringMode itself.
    if (!isLoaded())
        return;
    errorFrame_->setVisible(on);
    fitWindow(this);
}

void AoPanel::tick()
{
    for (int i = 0; i < 4; ++i) {
        Channel &c = at(i);
        const uint16_t code = readCode(i);
        const AoAlarm a = aoAlarm(status(i));
        c.alarm = a.alarm;
        ui::setText(c.alm, a.text);
        const int range = c.mode->currentIndex();
        ui::setText(c.out, aoValueText(range, code, over(i)));
        c.value = c.slider->value();
        // The sum is 64 bits wide, so it does not wrap past 65535: slider 65535 with offset 100 on
        // 0 ~ 10V shows 10.0152.
        ui::setText(c.app, aoValueText(range, int64_t(c.value) + c.offset, over(i)));
    }
    // The lamps change every fourth tick, about every 60 ms with the 15 ms timer.
    if (++ticks_ >= 4) {
        blink();
        ticks_ = 0;
    }
    if (!errorFrame_->isHidden())
        counters_.read(card_, node_, slot_, support_);
}

void AoPanel::blink()
{
    blinkRed_ = !blinkRed_;
    const QColor face = QApplication::palette().color(QPalette::Button);
    // A channel without an alarm gets the plain button colour; those with one share blinkRed_ and
    // so blink in step.
    for (Channel &c : ch_)
        ui::setBackground(c.alm, !c.alarm ? face : blinkRed_ ? ui::lampOn() : ui::lampOff());
}

uint16_t AoPanel::status(int i) const
{
    uint16_t st = 0;
    cardlib::_RVK_01_nl_4ao_get_return_code(card_, node_, slot_, chan(i), &st);
    return st;
}

uint16_t AoPanel::readCode(int i) const
{
    int16_t code = 0;
    cardlib::_RVK_01_nl_4ao_get_output_value(card_, node_, slot_, chan(i), &code);
    // The library hands the code over as signed 16 bits; the cast restores 0-65535, so -1 becomes
    // 65535.
    return static_cast<uint16_t>(code);
}

void AoPanel::writeCode(int i, uint16_t code) const
{
    cardlib::_RVK_01_nl_4ao_set_output_value(card_, node_, slot_, chan(i), aoSigned(code));
}

bool AoPanel::over(int i) const
{
    return ch_[static_cast<size_t>(i)].overRange->isChecked();
}

void AoPanel::showUnits(int i, int code)
{
    for (QLabel *u : at(i).unit)
        ui::setText(u, aoRange(code).unit);
}

} // namespace panels::modules
