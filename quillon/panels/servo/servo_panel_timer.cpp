// The single-axis panel's 100 ms poll: what the axis shows, and the Repeat
// shuttle. Labels and colours change only when their value does, so twelve
// open panels stay cheap.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "cardlib_calls.h"
#include "servo_panel.h"
#include "ui/controls.h"
#include "ui/lamp.h"
#include "ui/numtext.h"
#include "ui/units.h"

namespace panels::servo {

namespace {

struct StateText {
    const char *text;
    uint32_t bgr;
};

// motion_done states 0..6; state 4 shows nothing.
const StateText kStates[] = {{"Motion Done", 0xA000},  {"Motion Acc", 0xC000}, {"Motion MaxVel", 0xF000},
                             {"Motion Dec", 0xC000},   {nullptr, 0},           {"Motion Fifo", 0xC000},
                             {"Motion Buffer", 0xC000}};

} // namespace

void ServoPanel::firstTickLayout()
{
    QWidget *r = root();
    const bool pulseLayout = !caption().contains("Servo", Qt::CaseInsensitive);
    r->findChild<QWidget *>("fr_svon")->setVisible(pulseLayout);
    r->findChild<QWidget *>("frm_4px")->setVisible(pulseLayout);
    r->findChild<QWidget *>("cmdRalm")->setVisible(!pulseLayout);
    r->findChild<QWidget *>("cmdServoOn")->setVisible(!pulseLayout);
    for (const char *n : {"Shape2_16", "Shape2_17", "lblDI1", "lblDI2"})
        r->findChild<QWidget *>(n)->setVisible(pulseLayout);
    if (pulseLayout) {
        // The module's polarity cannot be read back: "H" is shown, not sent,
        // so that opening the panel never flips the enable output.
        settingSvon_ = true;
        r->findChild<QRadioButton *>("opsvon_0")->setChecked(true);
        settingSvon_ = false;
        svonUnsent_ = true;
    }
    layoutDone_ = true;
}

void ServoPanel::showPositions()
{
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    auto position = [this](int32_t v) { return hexPosition_ ? ui::hex(v) : ui::plain(int64_t(v)); };
    int32_t v = 0;
    if (ipMode()) {
        if (cardlib::_RVK_01_get_command(card, node, 0, &v) == 0)
            ui::setText(shown_.cmd, position(v));
        if (cardlib::_RVK_01_get_position(card, node, 0, &v) == 0)
            ui::setText(shown_.pos, position(v));
    } else {
        // The drive runs its own profile: the card's command is the feedback.
        cardlib::_RVK_01_get_position(card, node, 0, &v);
        ui::setText(shown_.pos, position(v));
        ui::setText(shown_.cmd, position(v));
    }
    if (speedDisplay_ == 1) {
        ui::setText(lb1_[14], "SpeedRPM");
        if (cardlib::_RVK_01_get_current_speed_rpm(card, node, 0, &v) == 0)
            ui::setText(shown_.spd, ui::plain(int64_t(v)));
    } else if (ipMode()) {
        ui::setText(lb1_[14], "SpeedPPS");
        if (cardlib::_RVK_01_get_current_speed(card, node, 0, &v) == 0)
            ui::setText(shown_.spd, ui::plain(int64_t(v)));
    }
    if (torqueDisplay_ == 0) {
        ui::setText(lb1_[25], "Torque");
        int16_t t = 0;
        cardlib::_RVK_01_get_torque(card, node, 0, &t);
        ui::setText(shown_.torque, ui::plain(int64_t(t)));
    } else {
        ui::setText(lb1_[25], "ActCMD");
        cardlib::_RVK_01_get_servo_command(card, node, 0, &v);
        ui::setText(shown_.torque, ui::plain(int64_t(v)));
    }
}

void ServoPanel::showSdoReply()
{
    int16_t id = 0;
    uint8_t reply[8] = {};
    // One read serves both views: the bytes and the two little-endian words.
    if (cardlib::_RVK_01_get_canopen_ret(static_cast<int16_t>(card_), &id, reply) != 0 || (id & 0xF) != node_)
        return;
    const int32_t word1 = static_cast<int32_t>(uint32_t(reply[4]) | uint32_t(reply[5]) << 8 | uint32_t(reply[6]) << 16 |
                                               uint32_t(reply[7]) << 24);
    ui::setText(shown_.sdo, "CMD:" + ui::hex(id, 16) + ",COBID:" + ui::hex(reply[2], 8, 2) + ui::hex(reply[1], 8, 2) +
                                ",Data:0x" + ui::hex(reply[7], 8, 2) + ui::hex(reply[6], 8, 2) +
                                ui::hex(reply[5], 8, 2) + ui::hex(reply[4], 8, 2) + " ,= " + ui::plain(int64_t(word1)));
}

void ServoPanel::showMotionState(bool &done)
{
    int16_t state = -1;
    done = false;
    if (cardlib::_RVK_01_motion_done(static_cast<int16_t>(card_), static_cast<int16_t>(node_), 0, &state) != 0)
        return;
    done = state == 0;
    if (state < 0 || state > 6 || !kStates[state].text)
        return;
    QLabel *l = shown_.mcDone;
    ui::setText(l, kStates[state].text);
    ui::setBackground(l, ui::bgr(kStates[state].bgr));
}

void ServoPanel::tick()
{
    QWidget *r = root();
    if (!r)
        return;
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    // The engineering page's feed test toggles both limit polarities (each a write with read-back).
    if (shown_.feedTest && shown_.feedTest->isChecked())
        for (bool on : {true, false})
            for (QCheckBox *b : {shown_.pel, shown_.mel})
                b->setChecked(on);
    if (!layoutDone_)
        firstTickLayout();
    if (caption().contains("NL-4PX Mode2")) {
        int32_t di = 0;
        cardlib::_RVK_01_get_servo_DI(card, node, 0, &di);
        lamps_[16]->setColor(di & 1 ? ui::lampOn() : ui::lampOff());
        lamps_[17]->setColor(di & 2 ? ui::lampOn() : ui::lampOff());
    }
    int16_t code = 0;
    int16_t rt = cardlib::_RVK_01_get_motion_error_code(card, node, 0, &code);
    if (code != 0 || rt != 0)
        ui::setText(shown_.rc, ui::str(int64_t(code != 0 ? code : rt)));
    int32_t v = 0;
    cardlib::_RVK_01_get_motion_error_cnt(card, node, 0, &v);
    ui::setText(shown_.errCnt, ui::plain(int64_t(v)));
    cardlib::_RVK_01_get_target_pos(card, node, 0, &v);
    ui::setText(shown_.tpos, ui::plain(int64_t(v)));

    cardlib::_RVK_01_get_servo_command(card, node, 0, &v);
    ui::setText(shown_.mCmd, ui::plain(int64_t(v)));
    cardlib::_RVK_01_get_monitor(card, node, 0, &v);
    ui::setText(shown_.mUser, "0x" + ui::hex(v));
    cardlib::_RVK_01_get_servo_DI(card, node, 0, &v);
    ui::setText(shown_.mDI, "0x" + ui::hex(v));
    cardlib::_RVK_01_get_servo_DO(card, node, 0, &v);
    ui::setText(shown_.mDO, "0x" + ui::hex(v));

    int16_t alarm = 0;
    cardlib::_RVK_01_get_alm_code(card, node, 0, &alarm);
    QLabel *alm = shown_.alm;
    ui::setText(alm, ui::hex(alarm, 16));
    alarmBlink_ = alarm != 0 && !alarmBlink_;
    ui::setBackground(alm, alarmBlink_ ? QColor(255, 0, 0) : ui::bgr(192));

    int16_t plus = 0, minus = 0;
    cardlib::_RVK_01_get_soft_limit_status(card, node, 0, &plus, &minus);
    ui::setBackground(shown_.plimit, plus ? QColor(255, 0, 0) : QColor(0, 255, 0));
    ui::setBackground(shown_.mlimit, minus ? QColor(255, 0, 0) : QColor(0, 255, 0));
    int16_t len = 0;
    cardlib::_RVK_01_get_buffer_length(card, node, 0, &len);
    ui::setText(shown_.buffer, ui::plain(int64_t(len)));

    // "SDO OP" belongs to the engineering page; without it the axis is always read.
    if (!shown_.sdoOp || !shown_.sdoOp->isChecked()) {
        int32_t status = 0;
        int16_t last = cardlib::_RVK_01_motion_status(card, node, 0, &status);
        if (last == 0)
            statusWord_ = status;
        if (!restricted_) {
            int16_t ctrw = 0;
            last = cardlib::_RVK_01_get_ctrw(card, node, 0, &ctrw);
            ui::setText(shown_.ctrw, ui::hex(ctrw, 16));
        }
        if (last == 0) {
            for (int i = 0; i < 16; ++i)
                lamps_[i]->setColor(status & (1 << i) ? ui::lampOn() : ui::lampOff());
        }
        showPositions();
    }
    showSdoReply();
    bool done = false;
    showMotionState(done);

    // Repeat shuttles only in the two modes that have a distance and a way
    // back; it alternates from this panel's own last move, as another
    // panel of the same node id may be moving another card's axis.
    const int mode = storedMode();
    if (repeat_->isChecked() && (mode == PtoP || mode == Continue)) {
        const bool ready = ipMode() ? done : (statusWord_ & 0x400) != 0;
        // A repeat that cannot move ends the repeat, with one message.
        if (ready && !jog(!lastMinus_))
            repeat_->setChecked(false);
    }
    if (shown_.ralm && shown_.ralm->isChecked())
        for (int i = 0; i < 2; ++i)
            cardlib::_RVK_01_set_ralm(card, node, 0);
}

} // namespace panels::servo
