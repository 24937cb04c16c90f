// The second-card panel's starts and stops: the checks in their order, the
// routine of each mode in its four variants, negation for the minus button,
// homing, continuous moves and the repeat.
#include <QCheckBox>
#include <QLineEdit>

#include <cmath>

#include "cardlib_calls.h"
#include "n750_display.h"
#include "state/n750_tables.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace panels::secondcard {

namespace {

using namespace cardlib;

// Each family's four variants, indexed by "S Curve" × 2 + "Abs": tr, ta, sr, sa.
using Move1 = int16_t (*)(int16_t, int16_t, int32_t, int32_t, int32_t, double, double);
using Move2 = int16_t (*)(int16_t, const int16_t *, int32_t, int32_t, int32_t, int32_t, double, double);
using Move3 = int16_t (*)(int16_t, const int16_t *, int32_t, int32_t, int32_t, int32_t, int32_t, double, double);
using ArcA = int16_t (*)(int16_t, const int16_t *, int32_t, int32_t, double, int32_t, int32_t, double, double);
using Arc3F = int16_t (*)(int16_t, const int16_t *, int32_t, int32_t, int32_t, int32_t, int16_t, int32_t, int32_t,
                          double, double);
using HeliF = int16_t (*)(int16_t, const int16_t *, int32_t, int32_t, int32_t, int32_t, int16_t, int32_t, int32_t,
                          double, double);

// Turns a press of plus, minus or stop into calls to the card. start() reads the boxes, runs the
// checks and stores speeds and times in the card's tables; the homing, continuous and path
// starters then take them from there, so they rely on start() having run first. A path that
// started with "Repeat" ticked records its mode, axes and next direction as the state of the
// repeat. Refused or unreadable starts clear that repeat, and so does every stop.
constexpr Move1 kMove[] = {_n750_start_tr_move, _n750_start_ta_move, _n750_start_sr_move, _n750_start_sa_move};
constexpr Move2 kMoveXy[] = {_n750_start_tr_move_xy, _n750_start_ta_move_xy, _n750_start_sr_move_xy,
                             _n750_start_sa_move_xy};
constexpr Move3 kMoveXyz[] = {_n750_start_tr_move_xyz, _n750_start_ta_move_xyz, _n750_start_sr_move_xyz,
                              _n750_start_sa_move_xyz};
// The first two arc families share a signature but not a meaning: this one takes the centre and an
// angle, kArc2 the end point and an angle.
constexpr ArcA kArc[] = {_n750_start_tr_arc_xy, _n750_start_ta_arc_xy, _n750_start_sr_arc_xy, _n750_start_sa_arc_xy};
constexpr ArcA kArc2[] = {_n750_start_tr_arc2_xy, _n750_start_ta_arc2_xy, _n750_start_sr_arc2_xy,
                          _n750_start_sa_arc2_xy};
// Takes both centre and end point, with a direction in place of the angle.
constexpr Arc3F kArc3[] = {_n750_start_tr_arc3_xy, _n750_start_ta_arc3_xy, _n750_start_sr_arc3_xy,
                           _n750_start_sa_arc3_xy};
constexpr HeliF kHeli[] = {_n750_start_tr_heli_xy, _n750_start_ta_heli_xy, _n750_start_sr_heli_xy,
                           _n750_start_sa_heli_xy};

} // namespace

// Reports the first failure only, so the order decides which message appears. A failure also ends
// the repeat, so that a leg which cannot start is not tried again.
bool N750Display::startChecks(int needed, double dist, double strVel, double maxVel, double tacc, double tdec)
{
    const char *fail = nullptr;
    for (int i = 0; i < needed && !fail; ++i)
        if (axes_[static_cast<size_t>(i)] < 0)
            fail = "Please select Axis";
    for (int i = 0; i < needed && !fail; ++i)
        for (int j = 0; j < i && !fail; ++j)
            if (axes_[static_cast<size_t>(i)] == axes_[static_cast<size_t>(j)])
                fail = "Axis number repeat";
    // With "Abs" ticked a distance of 0 is a valid target position, so only relative moves are
    // refused.
    if (!fail && mode_ == Line1 && !abs_->isChecked() && dist == 0)
        fail = "Distance's value is 0";
    if (!fail && mode_ == Home && strVel == 0)
        fail = "StrVel value is 0";
    if (!fail && maxVel == 0)
        fail = "Max Velocity is 0";
    if (!fail && tacc == 0)
        fail = "Tacc's value is 0";
    // A continuous move is started without a deceleration time, so a zero or unreadable one does
    // not block it.
    if (!fail && mode_ != Continus && tdec == 0)
        fail = "Tdec's value is 0";
    if (!fail)
        return true;
    ui::msg(fail, "Caution!");
    stopRepeat();
    return false;
}

void N750Display::start(bool minus)
{
    if (mode_ < 0 || mode_ > Continus) {
        stopRepeat();
        return; // the further modes start nothing
    }
    // Every value first: a box that is not a number ends the handler before
    // any call, and a repeat whose leg does not start ends with it.
    const auto strVel = ui::toWhole(speed_[0]->text(), 32), maxVel = ui::toWhole(speed_[1]->text(), 32);
    const auto tacc = ui::toReal(speed_[2]->text()), tdec = ui::toReal(speed_[3]->text());
    // Starts as 0, not empty, so that modes without a single distance pass the test below.
    std::optional<int64_t> dist = int64_t{0};
    if (mode_ == Line1)
        dist = ui::toWhole(box_[X1]->text(), 32);
    if (!strVel || !maxVel || !tacc || (!tdec && mode_ != Continus) || !dist) {
        stopRepeat();
        return;
    }
    const int needed = axesOfMode(mode_);
    if (!startChecks(needed, static_cast<double>(*dist), static_cast<double>(*strVel), static_cast<double>(*maxVel),
                     *tacc, tdec.value_or(0)))
        return;
    // Stored only after all checks have passed; the starters below read these slots, not the
    // boxes.
    quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    c.N750StartSpeed[k] = static_cast<int32_t>(*strVel);
    c.N750MaxSpeed[k] = static_cast<int32_t>(*maxVel);
    c.N750AccTime[k] = *tacc;
    // Missing only for a continuous move whose box holds no number; the last good time then stays
    // stored.
    if (tdec)
        c.N750DecTime[k] = *tdec;

    if (mode_ == Home) {
        startHome();
    } else if (mode_ == Continus) {
        startContinuous(minus);
    } else if (!startPath(minus)) {
        // A leg the card refused (EMG, an alarm) must not be retried by the
        // tick: the axis would start by itself once the cause is cleared.
        stopRepeat();
    } else if (repeat_->isChecked()) {
        repeatRunning_ = true;
        repeatMode_ = mode_;
        // A copy of the axes at the start, which selectAxis() compares with later choices.
        repeatAxes_ = axes_;
        nextMinus_ = !minus; // only a leg that started turns the direction
    }
}

// Starts one leg of modes Line1 to Heli and returns true only if the card accepted it. An
// unreadable box returns false before the card is called.
bool N750Display::startPath(bool minus)
{
    quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    // "S Curve" alone gives 2, the sr routine; both ticks give 3, the sa routine.
    const int variant = (scurve_->isChecked() ? 2 : 0) + (abs_->isChecked() ? 1 : 0);
    const int32_t sign = minus ? -1 : 1;
    auto num = [&](Box b) { return ui::toWhole(box_[b]->text(), 32); };
    const int32_t sv = c.N750StartSpeed[k], mv = c.N750MaxSpeed[k];
    const double ta = c.N750AccTime[k], td = c.N750DecTime[k];
    // Stays a failure unless a case below makes a call.
    int16_t rc = -1;
    // Boxes the mode does not use keep their last values; only the used ones are read.
    std::array<int64_t, kBoxes> v{};
    // One row per path mode, read as far as counts says. The arc angle in Z1 is left out because
    // it is a real number and is read separately below.
    const Box used[9][kBoxes] = {
        {X1}, {X1, Y1}, {X1, Y1, Z1}, {X1, Y1}, {X1, Y1}, {X1, Y1, Z1, X2, Y2}, {X1, Y1, Z1, Depth, Pitch}};
    const int counts[] = {1, 2, 3, 2, 2, 5, 5};
    for (int i = 0; i < counts[mode_]; ++i) {
        const Box b = used[mode_][i];
        const auto n = num(b);
        if (!n)
            return false;
        v[b] = *n;
    }
    std::optional<double> angle;
    if (mode_ == Arc1 || mode_ == Arc2) {
        angle = ui::toReal(box_[Z1]->text());
        if (!angle)
            return false;
        c.N750ArcAngle[k] = *angle;
    }
    if (mode_ == Heli) {
        // The direction is 0 or 1; anything else, say 5, becomes 0 in the box as well as in the
        // call.
        if (v[Z1] < 0 || v[Z1] > 1) {
            box_[Z1]->setText("0");
            v[Z1] = 0;
        }
        v[Pitch] = std::llabs(v[Pitch]); // stored and sent; the box keeps what was typed
    }
    const auto i32 = [&](Box b) { return static_cast<int32_t>(v[b]); };
    const int16_t *ax = axes_.data();
    switch (mode_) {
    case Line1: {
        // The tables keep the distance as typed. The sign goes only into the call, so a repeat
        // that alternates directions never flips the stored value.
        if (auto i = firstAxisEntry())
            c.N750AxisDistance[*i] = i32(X1);
        rc = kMove[variant](card_, axes_[0], sign * i32(X1), sv, mv, ta, td);
        break;
    }
    case Linear2:
        c.N750Line2X[k] = i32(X1), c.N750Line2Y[k] = i32(Y1);
        rc = kMoveXy[variant](card_, ax, sign * i32(X1), sign * i32(Y1), sv, mv, ta, td);
        break;
    case Linear3:
        c.N750Line3X[k] = i32(X1), c.N750Line3Y[k] = i32(Y1), c.N750Line3Z[k] = i32(Z1);
        rc = kMoveXyz[variant](card_, ax, sign * i32(X1), sign * i32(Y1), sign * i32(Z1), sv, mv, ta, td);
        break;
    case Arc1:
        c.N750ArcCenterX[k] = i32(X1), c.N750ArcCenterY[k] = i32(Y1);
        // Minus negates the coordinates but not the angle: centre 100, 50 at 90 degrees goes out
        // as -100, -50 at 90.
        rc = kArc[variant](card_, ax, sign * i32(X1), sign * i32(Y1), *angle, sv, mv, ta, td);
        break;
    case Arc2:
        c.N750ArcEndX[k] = i32(X1), c.N750ArcEndY[k] = i32(Y1);
        rc = kArc2[variant](card_, ax, sign * i32(X1), sign * i32(Y1), *angle, sv, mv, ta, td);
        break;
    case Arc3:
        c.N750ArcCenterX[k] = i32(X1), c.N750ArcCenterY[k] = i32(Y1), c.N750Arc3Dir[k] = i32(Z1);
        c.N750ArcEndX[k] = i32(X2), c.N750ArcEndY[k] = i32(Y2);
        // The direction goes out as typed for both buttons; only the four coordinates change sign.
        rc = kArc3[variant](card_, ax, sign * i32(X1), sign * i32(Y1), sign * i32(X2), sign * i32(Y2),
                            static_cast<int16_t>(v[Z1]), sv, mv, ta, td);
        break;
    case Heli:
        c.N750HeliCenterX[k] = i32(X1), c.N750HeliCenterY[k] = i32(Y1), c.N750HeliDir[k] = i32(Z1);
        c.N750HeliDepth[k] = i32(Depth), c.N750HeliPitch[k] = i32(Pitch);
        // Depth follows the sign of the button, while pitch stays positive and the direction
        // unchanged.
        rc = kHeli[variant](card_, ax, sign * i32(X1), sign * i32(Y1), sign * i32(Depth), i32(Pitch),
                            static_cast<int16_t>(v[Z1]), sv, mv, ta, td);
        break;
    default:
        break;
    }
    // A return code of 0 means the card took the move; start() arms the repeat only then.
    return rc == 0;
}

// Homing never repeats, so a running repeat ends first, even if the values below turn out
// unusable.
void N750Display::startHome()
{
    stopRepeat();
    const auto mode = ui::toWhole(textMode_->text(), 16), offset = ui::toWhole(textOffset_->text(), 32);
    if (!mode || !offset)
        return;
    if (*mode < 1 || *mode > 35) {
        ui::msg("home mode error", "Caution!");
        return;
    }
    quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    const size_t i = *firstAxisEntry(); // the start checks made sure there is one
    c.N750HomeMode[i] = static_cast<int16_t>(*mode);
    c.N750HomeOffset[i] = static_cast<int32_t>(*offset);
    // The move call carries no settings of its own, so mode, offset and speeds have to be
    // configured before it.
    _n750_home_config(card_, axes_[0], c.N750HomeMode[i], c.N750HomeOffset[i], c.N750StartSpeed[k], c.N750MaxSpeed[k],
                      c.N750AccTime[k]);
    _n750_home_stop_mode(card_, axes_[0], 0);
    _n750_home_move(card_, axes_[0]);
}

void N750Display::startContinuous(bool minus)
{
    stopRepeat();
    const quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    // The button's direction is passed as a flag, 1 for minus; the speeds keep their sign.
    const auto dir = static_cast<int16_t>(minus ? 1 : 0);
    if (scurve_->isChecked())
        _n750_sv_move(card_, axes_[0], c.N750StartSpeed[k], c.N750MaxSpeed[k], c.N750AccTime[k], dir);
    else
        _n750_tv_move(card_, axes_[0], c.N750StartSpeed[k], c.N750MaxSpeed[k], c.N750AccTime[k], dir);
}

void N750Display::stopMotion()
{
    // Comes before any stop call so that no further leg follows the stop.
    stopRepeat();
    if (mode_ == Continus) {
        // A continuous move is ended with the emergency stop call, which takes no deceleration
        // time.
        if (axes_[0] >= 0)
            _n750_emg_stop(card_, axes_[0]);
        return;
    }
    if (mode_ < 0 || mode_ > Continus)
        return;
    // A box that is not a number never skips a stop: the card's last good
    // deceleration time stands in for it.
    const double tdec = ui::toReal(speed_[3]->text()).value_or(state::n750Config().N750DecTime[cardEntry()]);
    // All axes the current mode uses are stopped one by one; empty selectors are skipped because
    // -1 is no axis.
    const int n = mode_ == Home ? 1 : axesOfMode(mode_);
    for (int i = 0; i < n; ++i)
        if (axes_[static_cast<size_t>(i)] >= 0)
            _n750_sd_stop(card_, axes_[static_cast<size_t>(i)], tdec);
}

} // namespace panels::secondcard
