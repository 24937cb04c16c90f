/*
 * Drives one servo node from its panel: it turns button clicks and box texts into motion calls for
 * the node and shows what the node reports about itself. Loading fixes the card and node, reads
 * the card version to decide which moves are allowed, selects point-to-point mode and only then
 * starts the timer. A jog reads and checks the boxes, stores the values in the bus tables and the
 * node's memory, and then sends the calls of the stored mode. Guard flags keep values that code
 * puts into the controls from being sent back to the card.
 */
#include "servo_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include "cardlib_calls.h"
#include "state/bus_tables.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/lamp.h"
#include "ui/numtext.h"

namespace panels::servo {

using namespace state;

namespace {

const QString kOnlyK01 = "This option only for K01/L01.";
const QString kInputError = "Input Error!";

// The drive kinds whose own torque the panel shows.
bool isDriveType(int32_t type)
{
    // The listed values differ only in their top byte, so the whole 32-bit number is compared;
    // testing the lower bytes alone would let other kinds through.
    for (uint32_t t : {0x06020192u, 0x16020192u, 0x04020192u, 0x08020192u, 0x09020192u, 0x05020192u})
        if (static_cast<uint32_t>(type) == t)
            return true;
    return false;
}

// A 16-bit speed or mode for the drive: the values a 16-bit field holds
// unchanged; anything else is refused rather than wrapped.
std::optional<int16_t> word(int64_t v)
{
    // 32767 passes, while 32768 and -1 are refused. Callers therefore apply a direction sign after
    // this check, not before it.
    if (v < 0 || v > 32767)
        return std::nullopt;
    return static_cast<int16_t>(v);
}

} // namespace

ServoPanel::ServoPanel(int card, int nodeIndex) : NodePanel("frmServo", card, nodeIndex, KindServo) {}

void ServoPanel::connectHandlers()
{
    QWidget *r = root();
    // The handlers below capture these copies, so they keep addressing the card and node the panel
    // had when it was connected.
    const int16_t card = static_cast<int16_t>(this->card()), node = static_cast<int16_t>(nodeId());
    auto box = [r](const char *n) { return r->findChild<QCheckBox *>(n); };
    auto button = [r](const char *n) { return r->findChild<QPushButton *>(n); };

    for (QLineEdit *b : {xxDist_, txStrVel_, txMaxVel_, txTacc_, txTdec_})
        ui::onChanged(this, b, [this, b](const QString &t) { profileChanged(b, t); });
    for (int i = 0; i < 5; ++i) {
        // A user's choice (mouse, keyboard or an accessibility action) first
        // does the mouse-down work; choosing from code does only the click work.
        QObject::connect(option_[i], &QRadioButton::pressed, option_[i],
                         [this, i] { run([this, i] { modeMouseDown(i); }); });
        // A change of mode toggles two buttons, the one left and the one chosen; only the chosen
        // one may start the click work.
        ui::onToggled(this, option_[i], [this, i](bool on) {
            if (on)
                modeClick(i);
        });
    }
    ui::onToggled(this, ipModeBox_, [this, card, node](bool on) {
        option_[Continue]->setEnabled(on);
        if (on) {
            // The present position is written back as the command, so that the two agree when this
            // mode takes over. Otherwise the node could start with an old command far from where
            // the axis stands.
            int32_t p = 0;
            cardlib::_RVK_01_get_position(card, node, 0, &p);
            cardlib::_RVK_01_set_command(card, node, 0, p);
        }
        if (restricted_)
            ui::msg(kOnlyK01);
    });
    ui::onClick(this, button("cmdplus"), [this] { jog(false); });
    ui::onClick(this, button("cmdMinus"), [this] { jog(true); });
    ui::onClick(this, button("cmdStop"), [this] { stop(); });
    ui::onToggled(this, box("cmdServoOn"), [this, card, node](bool on) {
        // The order of the tests matters: a restricted card can still switch the servo in ip mode,
        // and gets the message only when that mode is off.
        if (ipMode())
            cardlib::_RVK_01_ipo_set_svon(card, node, 0, on ? 1 : 0);
        else if (restricted_)
            ui::msg(kOnlyK01);
        else
            cardlib::_RVK_01_set_servo(card, node, 0, on ? 1 : 0);
    });
    ui::onToggled(this, box("ck_svon"),
                  [card, node](bool on) { cardlib::_RVK_01_ipo_set_svon(card, node, 0, on ? 1 : 0); });
    for (int i = 0; i < 2; ++i) {
        auto *option = r->findChild<QRadioButton *>(ui::arrayName("opsvon", i));
        ui::onToggled(this, option, [this, card, node, i](bool on) {
            // The option being left also reports a toggle and must not send its number.
            // settingSvon_ silences changes made from code.
            if (!on || settingSvon_)
                return;
            svonUnsent_ = false;
            cardlib::_RVK_01_set_nl_4px_svon_polarity(card, node, 0, static_cast<int16_t>(i));
        });
        // "H" is shown from the start without being sent: a click on it then
        // still sends it, although the option does not change.
        QObject::connect(option, &QRadioButton::clicked, option, [this, card, node, i] {
            // Qt reports the toggle before the click. When the click really changed the option,
            // the toggle handler has already sent the value and cleared the flag, so nothing goes
            // out twice.
            if (!svonUnsent_)
                return;
            run([&] {
                svonUnsent_ = false;
                cardlib::_RVK_01_set_nl_4px_svon_polarity(card, node, 0, static_cast<int16_t>(i));
            });
        });
    }
    for (const char *n : {"cmdRalm", "cmd_ralm"})
        ui::onClick(this, button(n), [card, node] { cardlib::_RVK_01_set_ralm(card, node, 0); });
    ui::onToggled(this, box("ckDO2"),
                  [card, node](bool on) { cardlib::_RVK_01_set_nl_4px_DO2(card, node, 0, on ? 1 : 0); });
    // The pulse formats: the button shows its list, a choice sends it.
    struct Pulser {
        // The position in the list is the value sent, so items and captions must stay in the same
        // order. Choosing "3:PD(Inv)" sends 3 and leaves "op:PDinv" on the button.
        const char *button, *combo, *prefix;
        QStringList items, captions;
        int16_t (*call)(int16_t, int16_t, int16_t, int16_t);
    };
    const Pulser pulsers[] = {
        {"btn_ipulse", "cbo_ipulse", "ip:", {"0:AB", "1:CW"}, {"AB", "CW"}, cardlib::_RVK_01_set_nl_4px_ipulser_mode},
        {"btn_opulse",
         "cbo_opulse",
         "op:",
         {"0:AB", "1:CW", "2:PD", "3:PD(Inv)"},
         {"AB", "CW", "PD", "PDinv"},
         cardlib::_RVK_01_set_nl_4px_opulser_mode},
    };
    for (const Pulser &p : pulsers) {
        QPushButton *b = button(p.button);
        QComboBox *c = r->findChild<QComboBox *>(p.combo);
        c->addItems(p.items);
        // No entry is preselected, because the format the node uses has not been read.
        c->setCurrentIndex(-1);
        ui::onClick(this, b, [c] { c->setVisible(true); });
        // The table is local to this method, so the handler takes copies of the call, prefix and
        // captions; references would dangle once the method returns.
        auto call = p.call;
        const QString prefix = p.prefix;
        const QStringList captions = p.captions;
        // activated reports a user's choice even when it is the entry already selected, so a
        // format can be sent again.
        QObject::connect(c, &QComboBox::activated, c, [this, c, b, call, prefix, captions, card, node](int i) {
            run([&] {
                call(card, node, 0, static_cast<int16_t>(i));
                ui::sleepMs(2);
                c->setVisible(false);
                b->setText(prefix + captions.value(i, captions.last()));
            });
        });
    }
    ui::onToggled(this, box("btnPELpo"), [this](bool on) { writePolarity(true, on); });
    ui::onToggled(this, box("btnMELpo"), [this](bool on) { writePolarity(false, on); });
    ui::onToggled(this, box("DriverErr"),
                  [card, node](bool on) { cardlib::_RVK_01_set_1pw_alm_polarity(card, node, 0, on ? 1 : 0); });
    ui::onClick(this, button("cmdreset"), [this, card, node] {
        if (ipMode()) {
            int32_t status = 0;
            cardlib::_RVK_01_motion_status(card, node, 0, &status);
        }
        // Position and command are both set to 0, so that no difference between them is left
        // behind.
        cardlib::_RVK_01_set_position(card, node, 0, 0);
        cardlib::_RVK_01_set_command(card, node, 0, 0);
    });
    ui::onToggled(this, sync_, [this](bool on) { syncWork(on); });
    ui::onClick(this, button("cmd_Monitor"), [this] { setMonitor(); });
    ui::onClick(this, button("cmd_Go"), [this] { velocityChange(); });
    ui::onClick(this, button("CmdIQArea"), [] {
        if (ui::Form *ext = ui::Form::find("frmExt"))
            ext->show();
    });
    for (const char *n : {"ckPlimit", "ckMlimit", "ckOLimit", "ckEmgLimit"})
        ui::onToggled(this, box(n), [this](bool) {
            // The timer is enabled at the very end of onLoad, so ticks set during loading bring up
            // no message.
            if (timer1_->isEnabled())
                ui::msg("please restart servo amp power");
        });
    auto *tack = r->findChild<QLineEdit *>("txtServotack");
    ui::onChanged(this, tack, [tack](const QString &t) {
        std::optional<double> v = ui::toReal(t);
        // Readable values are held between 2 and 6: "1" becomes "2" and "9" becomes "6". Empty or
        // unreadable text is left alone, so the user can go on typing. The replacement is itself
        // in range, so the change it causes ends here.
        if (v && *v < 2)
            tack->setText("2");
        else if (v && *v > 6)
            tack->setText("6");
    });
    ui::onClick(this, r->findChild<QLabel *>("lblRC"), [this, card, node] {
        int16_t code = 0;
        cardlib::_RVK_01_get_motion_error_code(card, node, 0, &code);
        ui::setText(root()->findChild<QLabel *>("lblRC"), " 0");
    });
    ui::onClick(this, r->findChild<QLabel *>("lbpos"), [this] { hexPosition_ = !hexPosition_; });
    // 1 - x flips the display choice between 0 and 1.
    ui::onClick(this, r->findChild<QLabel *>("lbspd"), [this] { speedDisplay_ = 1 - speedDisplay_; });
    ui::onClick(this, r->findChild<QLabel *>("lbtorque"), [this] { torqueDisplay_ = 1 - torqueDisplay_; });
}

void ServoPanel::onLoad()
{
    AppState &s = app();
    QWidget *r = root();
    // The instance serves its own card and node, which the tree made current.
    card_ = card();
    node_ = nodeId();
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    pulseAxis_ = s.PulseAxisPanel != 0;
    const int v = s.CurrentCardVersion;
    // Card versions 96 to 127 and 138 to 143 are unrestricted; 130, for example, falls between the
    // ranges and is restricted.
    restricted_ = !((v >= 96 && v <= 127) || (v >= 138 && v <= 143));
    ui::setText(r->findChild<QLabel *>("lb_CardNo"), ui::plain(int64_t(card_)));
    ui::setText(r->findChild<QLabel *>("lb_NodeID"), ui::plain(int64_t(node_)));
    ui::setText(r->findChild<QLabel *>("lb_SlotID"), "0");

    // Limit and alarm polarity belong to pulse axes.
    auto *pel = r->findChild<QCheckBox *>("btnPELpo");
    auto *mel = r->findChild<QCheckBox *>("btnMELpo");
    for (QWidget *w : {static_cast<QWidget *>(pel), static_cast<QWidget *>(mel), r->findChild<QWidget *>("DriverErr")})
        w->setVisible(pulseAxis_);
    if (pulseAxis_) {
        int16_t p = 0, m = 0;
        cardlib::_RVK_01_nl_4px_get_PEL_polarity(card, node, 0, &p);
        cardlib::_RVK_01_nl_4px_get_MEL_polarity(card, node, 0, &m);
        settingPolarity_ = true; // what the card holds needs no write back
        pel->setChecked(p != 0);
        mel->setChecked(m != 0);
        settingPolarity_ = false;
    }
    // The flag is a one-time message from whoever opens the panel. It is cleared after use, or the
    // next panel would also be taken for a pulse axis.
    s.PulseAxisPanel = kFalse;

    lastMinus_ = false;
    svonUnsent_ = false;
    loaded_ = false;
    layoutMode(PtoP);
    option_[PtoP]->setChecked(true);
    loaded_ = true;
    // Called directly because setChecked reports nothing when the option was already ticked, as on
    // a second load.
    modeClick(PtoP);
    option_[Continue]->setEnabled(ipMode());

    int16_t version = 0;
    cardlib::_RVK_01_get_slave_version(card, node, 0, &version);
    ui::setText(r->findChild<QLabel *>("lb_sversion"), ui::plain(int64_t(version)));
    int32_t firmware = 0;
    cardlib::_RVK_01_read_servo_parameter(card, node, 0, 5, 0, &firmware);
    auto *version2 = r->findChild<QLabel *>("lb_version2");
    // Only the last four decimal digits are shown, without leading zeros: 120345 appears as "345".
    ui::setText(version2, ui::plain(int64_t(firmware % 10000)));

    int32_t type = 0, identity = 0;
    cardlib::_RVK_01_get_devicetype(card, node, 0, &type, &identity);
    // If the call fills in no type, the value stays 0, which matches no drive kind, and the other
    // branch is taken.
    if (isDriveType(type)) {
        torqueDisplay_ = 0;
    } else {
        torqueDisplay_ = 1;
        // The module's version by an SDO upload of object 0x2000, sub-index 1.
        cardlib::_RVK_01_send_message(card, node, 0, 0x2000, 1, 0x40, 0, 0, 0, 0);
        // Gives the node time to answer before the reply is fetched.
        ui::sleepMs(2);
        int16_t t = 0, len = 0, d[4] = {};
        int32_t value = 0;
        cardlib::_RVK_01_get_message(card, node, 0, 0x2000, 1, &t, &value, &len, &d[0], &d[1], &d[2], &d[3]);
        // Replaces the firmware number put into this label above, with the second data byte in
        // front of the first.
        ui::setText(version2, ui::hex(d[1], 16) + ui::hex(d[0], 16, 2));
        lb1_[8]->setText("PWRON");
        lb1_[4]->setText("SLD");
    }

    auto *test = r->findChild<QWidget *>("frmTest");
    if (s.EngineeringMode) {
        int32_t num = 0, den = 0;
        int16_t enable = 0;
        cardlib::_RVK_01_get_gear(card, node, 0, &num, &den, &enable);
        test->setVisible(true);
    } else {
        test->setVisible(false);
    }
    // Started last, so that a tick cannot meet a half-loaded panel.
    timer1_->setEnabled(true);
}

void ServoPanel::onUnload()
{
    // Stopped first, so that no tick runs while the forms are being closed.
    timer1_->setEnabled(false);
    AppState &s = app();
    const size_t n = static_cast<size_t>(index()), c = static_cast<size_t>(card());
    if (s.DriverSettingOpen[n][c])
        for (ui::Form *f : ui::Form::loadedForms("frmDriverSetting", card()))
            if (f->index() == index())
                f->unload();
    NodePanel::onUnload();
}

// Adds the input message to jogMove. A true result means only that the input was usable: a move
// that was refused or not allowed also gives true, so that no second message follows.
bool ServoPanel::jog(bool minus)
{
    if (jogMove(minus))
        return true;
    ui::msg(kInputError);
    return false;
}

// Returns false when a box holds no usable value (nothing is sent then).
bool ServoPanel::jogMove(bool minus)
{
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    const size_t e = entry();
    quillon::config::BusConfig &c = busConfig();
    // Node numbers start at 1, so node 1 uses slot 0.
    ServoNodeMemory &mem = app().ServoMemory[static_cast<size_t>((node_ - 1) % kNodes)];
    const int mode = storedMode();

    int32_t slope = 0;
    std::optional<double> distanceText;
    if (mode == Torque) {
        std::optional<int64_t> t = ui::toInt(xxDist_->text(), 16), sl = ui::toInt(txStrVel_->text(), 16);
        distanceText = ui::toReal(xxDist_->text());
        if (!t || !sl || !distanceText)
            return false;
        // Stored before the checks of the single modes, so a jog that is refused further down
        // still leaves the new values in the tables.
        c.TorqueValue[e] = static_cast<int16_t>(*t);
        c.TorqueSlope[e] = static_cast<int16_t>(*sl);
        mem.torque = static_cast<int32_t>(*t);
        mem.slope = slope = static_cast<int32_t>(*sl);
    } else {
        const std::optional<Profile> p = readProfile();
        distanceText = ui::toReal(xxDist_->text());
        // Every box must be readable, even one that the current mode does not use, such as the
        // distance in velocity mode.
        if (!p || !distanceText)
            return false;
        c.PtpDistance[e] = p->distance;
        c.PtpStartSpeed[e] = p->startVel;
        c.PtpMaxSpeed[e] = p->maxVel;
        c.PtpAccTime[e] = p->tacc;
        c.PtpDecTime[e] = p->tdec;
        mem.modes[static_cast<size_t>(mode % 5)] = {p->distance, p->startVel, p->maxVel, p->tacc, p->tdec};
    }
    // Minus sends the negated distance or torque, rounded to 32 bits.
    auto signedValue = [&](double v) -> std::optional<int32_t> {
        // The sign is applied in floating point, where it cannot overflow. Minus with -2147483648
        // gives 2147483648, which the range check refuses instead of wrapping it.
        const double r = static_cast<double>(ui::roundEven(minus ? -v : v));
        if (r < -2147483648.0 || r > 2147483647.0)
            return std::nullopt;
        return static_cast<int32_t>(r);
    };
    const int32_t strVel = c.PtpStartSpeed[e], maxVel = c.PtpMaxSpeed[e];
    const double tacc = c.PtpAccTime[e], tdec = c.PtpDecTime[e];

    switch (mode) {
    case PtoP: {
        // Minus negates an absolute target too: 1000 with the absolute option ticked moves to
        // -1000, not back by 1000.
        std::optional<int32_t> target = signedValue(*distanceText);
        if (!target)
            return false;
        // In ip mode the two options pick one of four calls with the same parameters. Without it
        // the profile goes out first, and the move that follows carries only the target.
        if (ipMode()) {
            auto move = scurve_->isChecked()
                            ? (abs_->isChecked() ? cardlib::_RVK_01_start_sa_move : cardlib::_RVK_01_start_sr_move)
                            : (abs_->isChecked() ? cardlib::_RVK_01_start_ta_move : cardlib::_RVK_01_start_tr_move);
            move(card, node, 0, *target, strVel, maxVel, tacc, tdec);
        } else if (restricted_) {
            ui::msg(kOnlyK01);
            // Counts as handled, so jog does not add the input error. The stored direction stays
            // unchanged.
            return true;
        } else {
            cardlib::_RVK_01_set_sdo_driver_speed_profile(card, node, 0, maxVel, tacc, tdec);
            if (abs_->isChecked())
                cardlib::_RVK_01_start_sdo_driver_a_move(card, node, 0, *target);
            else
                cardlib::_RVK_01_start_sdo_driver_r_move(card, node, 0, *target);
        }
        break;
    }
    case Continue: {
        auto move = scurve_->isChecked() ? cardlib::_RVK_01_sv_move : cardlib::_RVK_01_tv_move;
        // The direction is a separate argument here, so the speeds keep their sign and the
        // distance is not sent.
        move(card, node, 0, strVel, maxVel, tacc, minus ? 1 : 0);
        break;
    }
    case Homing: {
        QWidget *r = root();
        // The homing call takes 16-bit speeds. All checks come before the first call, so a bad box
        // cannot leave the node half configured.
        std::optional<int16_t> high = word(maxVel), low = word(strVel);
        std::optional<int64_t> homeMode = ui::toInt(r->findChild<QLineEdit *>("lb_homeMode")->text(), 16);
        std::optional<int64_t> offset = ui::toInt(r->findChild<QLineEdit *>("lb_homeOffset")->text(), 32);
        std::optional<int64_t> ratio = ui::toInt(r->findChild<QLineEdit *>("txt_HomeRatio")->text(), 16);
        if (!high || !low || !homeMode || !word(*homeMode) || !offset || !ratio)
            return false;
        int16_t lowSpeed = *low;
        // The low speed may not exceed the high one. With a start speed of 800 and a maximum of
        // 500, the low speed becomes 500 / 10 = 50.
        if (*high < lowSpeed)
            lowSpeed = static_cast<int16_t>(ui::roundEven(*high / 10.0));
        const int wait = minus ? 0 : 1; // only plus waits between the calls
        cardlib::_RVK_01_set_nl_4px_homing_ratio(card, node, 0, static_cast<int16_t>(*ratio));
        ui::sleepMs(wait);
        cardlib::_RVK_01_set_home_config(card, node, 0, static_cast<int16_t>(*homeMode), static_cast<int32_t>(*offset),
                                         lowSpeed, *high, tacc);
        ui::sleepMs(wait);
        if (cardlib::_RVK_01_set_home_move(card, node, 0) >= 1)
            return true; // refused: the jog direction stays as it was
        break;
    }
    case Torque: {
        std::optional<int32_t> t = signedValue(*distanceText);
        if (!t)
            return false;
        // Mode and slope go out before the torque value, so that the value is applied with the new
        // slope.
        cardlib::_RVK_01_set_torque_mode(card, node, 0, slope);
        cardlib::_RVK_01_set_torque(card, node, 0, *t);
        break;
    }
    case Velocity: {
        std::optional<int16_t> v = word(maxVel);
        if (!v)
            return false;
        cardlib::_RVK_01_set_velocity_mode(card, node, 0, tacc, tdec);
        // word has limited the speed to 32767, so its negative fits in 16 bits as well: 3000 with
        // minus sends -3000.
        cardlib::_RVK_01_set_velocity(card, node, 0, static_cast<int16_t>(minus ? -*v : *v));
        break;
    }
    default:
        return true;
    }
    // Reached only by jogs that were sent. The direction is kept in the node's memory as well as
    // in the panel.
    mem.lastJogMinus = minus ? 1 : 0;
    lastMinus_ = minus;
    return true;
}

void ServoPanel::stop()
{
    // A stop ends the shuttle too, or the next tick would start the way back.
    repeat_->setChecked(false);
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    // A reference into the table, so a readable time typed just before the stop is both stored and
    // used.
    double &tdec = busConfig().PtpDecTime[entry()];
    // Unreadable text keeps the stored time: a stop must never be lost.
    if (std::optional<double> t = ui::toReal(txTdec_->text()))
        tdec = *t;
    const int mode = storedMode();
    // These two modes slow down over the deceleration time; the others use the emergency stop,
    // which takes no time value. Either way a result other than 0 is shown.
    if (mode == PtoP || mode == Continue) {
        if (int16_t rt = cardlib::_RVK_01_sd_stop(card, node, 0, tdec))
            ui::msg("B_RVK_01_sd_stop, rt = " + ui::plain(int64_t(rt)));
    } else if (int16_t rt = cardlib::_RVK_01_emg_stop(card, node, 0)) {
        ui::msg("B_RVK_01_emg_stop, rt = " + ui::plain(int64_t(rt)));
    }
}

// Writes the polarity and reads it back until the card reports the wanted value, at most 20 times
// with 1 ms between write and read. It runs in the handler, so the panel waits meanwhile.
void ServoPanel::writePolarity(bool plusLimit, bool on)
{
    if (settingPolarity_)
        return;
    const int16_t card = static_cast<int16_t>(card_), node = static_cast<int16_t>(node_);
    const int16_t want = on ? 1 : 0;
    auto set = plusLimit ? cardlib::_RVK_01_nl_4px_set_PEL_polarity : cardlib::_RVK_01_nl_4px_set_MEL_polarity;
    auto get = plusLimit ? cardlib::_RVK_01_nl_4px_get_PEL_polarity : cardlib::_RVK_01_nl_4px_get_MEL_polarity;
    for (int attempt = 0; attempt < 20; ++attempt) {
        set(card, node, 0, want);
        ui::sleepMs(1);
        // Reset to -1 on each attempt, so a read that fills in nothing cannot pass for 0 or 1.
        int16_t read = -1;
        get(card, node, 0, &read);
        if (read == want)
            return;
    }
}

// Gives all five values or none, so callers never work with a partly read profile. The integers
// are read as 32-bit numbers, which makes the casts below lossless.
std::optional<ServoPanel::Profile> ServoPanel::readProfile() const
{
    std::optional<int64_t> d = ui::toInt(xxDist_->text(), 32), sv = ui::toInt(txStrVel_->text(), 32),
                           mv = ui::toInt(txMaxVel_->text(), 32);
    std::optional<double> ta = ui::toReal(txTacc_->text()), td = ui::toReal(txTdec_->text());
    if (!d || !sv || !mv || !ta || !td)
        return std::nullopt;
    return Profile{static_cast<int32_t>(*d), static_cast<int32_t>(*sv), static_cast<int32_t>(*mv), *ta, *td};
}

void ServoPanel::velocityChange()
{
    const std::optional<Profile> p = readProfile();
    if (!p) {
        ui::msg(kInputError);
        return;
    }
    const AppState &s = app();
    const size_t c = static_cast<size_t>(card_ % kMaxCards);
    // The move goes to each node listed for the card, not just this panel's. With a count of 3,
    // entries 0 to 2 get the same distance, speeds and times; kNodes caps the loop at the table's
    // size.
    for (int i = 0; i < s.AxisNodeCount[c] && i < kNodes; ++i)
        cardlib::_RVK_01_start_tr_move(static_cast<int16_t>(card_), s.AxisNodes[static_cast<size_t>(i)][c], 0,
                                       p->distance, p->startVel, p->maxVel, p->tacc, p->tdec);
}

void ServoPanel::setMonitor()
{
    const QString text = root()->findChild<QLineEdit *>("txt_Monitor_info")->text();
    // An empty box means there is nothing to set and is passed over without a message.
    if (text.isEmpty())
        return;
    // The text is read as hexadecimal, so "10" sends 16.
    std::optional<int64_t> code = ui::toHex(text, 16);
    if (!code) {
        ui::msg(kInputError);
        return;
    }
    if (int16_t rc = cardlib::_RVK_01_set_monitor(static_cast<int16_t>(card_), static_cast<int16_t>(node_), 0,
                                                  static_cast<int16_t>(*code)))
        ui::msg("rc = " + ui::plain(int64_t(rc)));
}

} // namespace panels::servo
