// Operating modes of the single-axis panel: what a mode option does, how
// the profile area is laid out for a mode, and what typing into a profile
// box stores.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "cardlib_calls.h"
#include "servo_panel.h"
#include "state/bus_tables.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace panels::servo {

using namespace state;

// Cards 0..31 and nodes 1..12 give entries 1..384 of the 401.
size_t ServoPanel::entry() const
{
    // Card 2, node 3 gives 3 + 24 = 27. Nodes start at 1 and end at 12, so no two axes share an
    // entry; a node 13 would fall on node 1 of the next card.
    return static_cast<size_t>(node_ + 12 * card_);
}

int ServoPanel::storedMode() const
{
    return busConfig().PtpMode[entry()];
}

void ServoPanel::storeMode(int mode)
{
    busConfig().PtpMode[entry()] = static_cast<int16_t>(mode);
}

// Ticking marks this axis for a synchronous move. Unticking first clears the mark and then sends
// the start, which takes the card alone and so isn't limited to this axis.
void ServoPanel::syncWork(bool on)
{
    const int16_t card = static_cast<int16_t>(card_);
    cardlib::_RVK_01_sync_move_config(card, static_cast<int16_t>(node_), 0, on ? 1 : 0);
    if (!on)
        cardlib::_RVK_01_sync_move(card);
}

bool ServoPanel::ipMode() const
{
    return ipModeBox_->isChecked();
}

// Fills the boxes from the remembered values of the node, which are kept per mode, with torque and
// slope held apart. Torque reuses the Distance and Start Vel boxes under other captions, so the
// other branch must restore every caption, unit and enabled state that Torque changed.
void ServoPanel::layoutMode(int mode)
{
    ServoNodeMemory &m = app().ServoMemory[static_cast<size_t>((node_ - 1) % kNodes)];
    QLineEdit *rest[] = {txMaxVel_, txTacc_, txTdec_};
    if (mode == Torque) {
        for (int i = 15; i <= 24; ++i)
            lb1_[i]->setVisible(i == 15 || i == 16 || i == 20 || i == 21);
        lb1_[15]->setText("Torque");
        lb1_[20]->setText("Rate");
        lb1_[16]->setText("Slope");
        lb1_[21]->setText("msec");
        xxDist_->setText(ui::plain(int64_t(m.torque)));
        txStrVel_->setText(ui::plain(int64_t(m.slope)));
        xxDist_->setEnabled(true);
        txStrVel_->setEnabled(true);
        for (QLineEdit *b : rest) {
            b->setText("0");
            b->setEnabled(false);
        }
        return;
    }
    const ServoModeValues &v = m.modes[static_cast<size_t>(mode)];
    for (int i = 15; i <= 24; ++i)
        lb1_[i]->setVisible(true);
    lb1_[15]->setText("Distance");
    lb1_[20]->setText("Pulse");
    lb1_[16]->setText("Start Vel");
    lb1_[21]->setText("PPS");
    lb1_[22]->setText(mode == Velocity ? "/10 rpm" : "PPS");
    xxDist_->setText(ui::plain(int64_t(v.distance)));
    txStrVel_->setText(ui::plain(int64_t(v.startVel)));
    txMaxVel_->setText(ui::plain(int64_t(v.maxVel)));
    txTacc_->setText(ui::plain(v.tacc));
    txTdec_->setText(ui::plain(v.tdec));
    for (QLineEdit *b : rest)
        b->setEnabled(true);
    xxDist_->setEnabled(mode != Velocity);
    txStrVel_->setEnabled(mode != Velocity);
}

void ServoPanel::modeMouseDown(int mode)
{
    // Stored before the boxes are refilled, because profileChanged picks its table by the stored
    // mode. With the old mode still in place, the zeros layoutMode writes for Torque could be
    // taken as a maximum speed.
    storeMode(mode);
    stop();
    layoutMode(mode);
}

void ServoPanel::modeClick(int mode)
{
    storeMode(mode);
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    if (mode == PtoP || mode == Continue) {
        for (QCheckBox *b : {repeat_, scurve_, abs_, ipModeBox_})
            b->setEnabled(true);
        // Only this axis's arming is sent again: the card-wide start belongs to
        // the user's untick of Sync, never to a mode click.
        if (ipMode())
            cardlib::_RVK_01_sync_move_config(card, node, 0, sync_->isChecked() ? 1 : 0);
        int32_t command = 0;
        cardlib::_RVK_01_get_servo_command(card, node, 0, &command);
        cardlib::_RVK_01_set_command(card, node, 0, command);
        // PPS is for IP mode, RPM otherwise: showPositions reads the PPS speed in IP mode alone.
        speedDisplay_ = ipMode() ? 0 : 1;
        return;
    }
    if (mode == Homing) {
        const QString unit = pulseAxis_ ? "PPS" : "RPM";
        // Replaces the PPS units that layoutMode set on mouse down, so it has to run after it.
        lb1_[21]->setText(unit);
        lb1_[22]->setText(unit);
        speedDisplay_ = 0;
        if (!ipMode())
            txMaxVel_->setText("0");
    } else {
        speedDisplay_ = 1;
    }
    // Disabling leaves the ticks as they are. ipMode() still reports its box, and tick checks the
    // mode as well before it acts on Repeat.
    for (QCheckBox *b : {ipModeBox_, repeat_, scurve_, abs_})
        b->setEnabled(false);
}

void ServoPanel::profileChanged(QLineEdit *box, const QString &text)
{
    if (!loaded_ || settingBox_)
        return;
    if (text.isEmpty()) {
        // The flag makes the change signalled by setText return at once, so the "0" is shown but
        // the table keeps its last stored value.
        settingBox_ = true;
        box->setText("0");
        settingBox_ = false;
        return;
    }
    const std::optional<double> v = ui::toReal(text);
    if (!v)
        return; // typing goes on; nothing is stored
    // Checked in every mode, so in Torque a negative slope is refused too, as it shares the Start
    // Vel box.
    if (box == xxDist_ && (*v > 2147483647.0 || *v < -2147483648.0)) {
        ui::msg(QString::fromUtf8("輸入值必須介於 2,147,483,647 ~ -2,147,483,648 之間"));
        return;
    }
    if ((box == txStrVel_ || box == txMaxVel_) && (*v > 2147483647.0 || *v < 0)) {
        ui::msg(QString::fromUtf8("輸入值必須介於 2,147,483,647 ~ 0 之間"));
        return;
    }
    const size_t e = entry();
    quillon::config::BusConfig &c = busConfig();
    if (storedMode() == Torque) {
        // The torque tables hold int16_t, hence 16 bits here and 32 below. Max Vel and the times
        // match neither branch, so they store nothing in this mode.
        std::optional<int64_t> n = ui::toInt(text, 16);
        if (!n)
            return;
        if (box == xxDist_)
            c.TorqueValue[e] = static_cast<int16_t>(*n);
        else if (box == txStrVel_)
            c.TorqueSlope[e] = static_cast<int16_t>(*n);
        return;
    }
    // Handled before the integer parse because times are fractions of a second, such as 0.1.
    if (box == txTacc_ || box == txTdec_) {
        (box == txTacc_ ? c.PtpAccTime : c.PtpDecTime)[e] = *v;
        return;
    }
    std::optional<int64_t> n = ui::toInt(text, 32);
    if (!n)
        return;
    // The four remaining modes share this one entry per axis, unlike the per-mode memory
    // layoutMode reads.
    if (box == xxDist_)
        c.PtpDistance[e] = static_cast<int32_t>(*n);
    else if (box == txStrVel_)
        c.PtpStartSpeed[e] = static_cast<int32_t>(*n);
    else if (box == txMaxVel_)
        c.PtpMaxSpeed[e] = static_cast<int32_t>(*n);
}

} // namespace panels::servo
