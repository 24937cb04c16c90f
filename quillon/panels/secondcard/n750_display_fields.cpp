// The second-card panel's modes, axis selectors, servo boxes and fields: what
// each mode enables and captions, and which table slot each box edits.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "cardlib_calls.h"
#include "n750_display.h"
#include "state/n750_tables.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace panels::secondcard {

namespace {

// Ties the chosen mode and axes to the boxes the user sees and to the table slots behind them.
// selectMode() enables and captions the boxes, then refreshFields() fills them with signals
// blocked; typing goes the other way, through the edit handlers into the tables. Most slots belong
// to a card, but the single-axis distance, the homing values and the servo states belong to an
// axis, so they need a selected axis. A mode or axis change that no longer fits a running repeat
// ends that repeat.
struct BoxUse {
    const char *caption;
    const char *unit;
};

// Per mode the captions of the boxes it uses (nullptr: unused).
const BoxUse kUses[9][N750Display::kBoxes] = {
    {{"Distance", "Pulse"}},
    {{"DistX", "Pulse"}, {"DistY", "Pulse"}},
    {{"DistX", "Pulse"}, {"DistY", "Pulse"}, {"DistZ", "Pulse"}},
    {{"Center_X", "Pulse"}, {"Center_Y", "Pulse"}, {"Angle", "Deg"}},
    {{"End X", "Pulse"}, {"End Y", "Pulse"}, {"Angle", "Deg"}},
    {{"Cen X", "Pulse"}, {"Cen Y", "Pulse"}, {"Dir", "cw/ccw"}, {"End X", "Pulse"}, {"End Y", "Pulse"}},
    {{"Cen X", "Pulse"}, {"Cen Y", "Pulse"}, {"Dir", "cw/ccw"}, {}, {}, {"Depth", "Pulse"}, {"Pitch", "Pulse"}},
    {},
    {},
};

} // namespace

// How many selectors, counted from the first, a mode moves. startChecks(), stopMotion() and the
// repeat test in selectAxis() rely on it, so a new multi-axis mode needs a case here; otherwise it
// counts as one axis.
int N750Display::axesOfMode(int mode)
{
    switch (mode) {
    case Linear2:
    case Arc1:
    case Arc2:
    case Arc3:
        return 2;
    case Linear3:
    case Heli:
        return 3;
    default:
        return 1;
    }
}

// Slots run four to a card: axis 1 of card 2 gives 1 + 4 × 2 = 9. An empty first selector (-1)
// gives no slot, which keeps callers from indexing with a negative axis.
std::optional<size_t> N750Display::firstAxisEntry() const
{
    if (axes_[0] < 0)
        return std::nullopt;
    return static_cast<size_t>(axes_[0]) + 4 * cardEntry();
}

void N750Display::selectMode(int mode)
{
    // Only a change away from the repeating mode ends the repeat; selecting the same mode again
    // leaves it running.
    if (repeat_->isChecked() && repeatRunning_ && mode != repeatMode_) {
        mode_ = mode;
        ui::msg("Motion will be sotp because change mode", "Caution!");
        stopRepeat();
    }
    mode_ = mode;
    speedCaption_[4]->setEnabled(false);
    speed_[4]->setEnabled(false);
    // Homing and continuous moves use one axis, the modes after them none. The std::max below
    // still leaves the first selector enabled for those: mode 10 gives used = 0, yet selector 0
    // stays on.
    const int used = mode < Home ? axesOfMode(mode) : mode <= Continus ? 1 : 0;
    for (size_t k = 0; k < 3; ++k) {
        const bool on = static_cast<int>(k) < std::max(used, 1);
        axisFrame_[k]->setEnabled(on);
        cbSlave_[k]->setEnabled(on);
        svon_[k]->setEnabled(on);
    }
    for (size_t b = 0; b < kBoxes; ++b) {
        // kUses has nine rows, so modes 9 to 13 take an empty BoxUse instead of reading past the
        // table.
        const BoxUse use = mode < 9 ? kUses[mode][b] : BoxUse{};
        const bool on = use.caption != nullptr;
        boxCaption_[b]->setText(on ? use.caption : "");
        boxUnit_[b]->setText(on ? use.unit : "");
        boxCaption_[b]->setEnabled(on);
        boxUnit_[b]->setEnabled(on);
        box_[b]->setEnabled(on);
    }
    homeFrame_->setEnabled(mode == Home);
    // Disabling a check box does not clear it: startContinuous() still reads the "S Curve" tick
    // left from an earlier mode.
    const bool moves = mode <= Heli;
    repeat_->setEnabled(moves);
    scurve_->setEnabled(moves);
    abs_->setEnabled(moves);
    // Comes last because the slots to show depend on the mode_ set above.
    refreshFields();
}

// Fills the boxes from the tables for the current mode, card and first axis. It has to run again
// whenever one of these changes, as selectMode() and selectAxis() do.
void N750Display::refreshFields()
{
    const quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    // Showing the stored values stores nothing: a time shown with 15 digits
    // and read back would replace the stored one.
    auto put = [](QLineEdit *e, const QString &text) {
        const QSignalBlocker quiet(e);
        e->setText(text);
    };
    put(speed_[0], ui::plain(int64_t{c.N750StartSpeed[k]}));
    put(speed_[1], ui::plain(int64_t{c.N750MaxSpeed[k]}));
    put(speed_[2], ui::plain(c.N750AccTime[k]));
    put(speed_[3], ui::plain(c.N750DecTime[k]));
    auto show = [&](Box b, int64_t v) { put(box_[b], ui::plain(v)); };
    // Every mode shows its own slots, so that no value of the previous mode
    // stays in a box and goes out with this mode's start.
    switch (mode_) {
    case Line1:
        // No first axis yet: no slot to show.
        if (auto i = firstAxisEntry())
            show(X1, c.N750AxisDistance[*i]);
        else
            show(X1, 0);
        break;
    case Linear2:
        show(X1, c.N750Line2X[k]);
        show(Y1, c.N750Line2Y[k]);
        break;
    case Linear3:
        show(X1, c.N750Line3X[k]);
        show(Y1, c.N750Line3Y[k]);
        show(Z1, c.N750Line3Z[k]);
        break;
    // The arc modes share slots: Arc1 and Arc3 the centre, Arc2 and Arc3 the end point, Arc1 and
    // Arc2 the angle. A value typed in one mode therefore shows up in the other.
    case Arc1:
        show(X1, c.N750ArcCenterX[k]);
        show(Y1, c.N750ArcCenterY[k]);
        put(box_[Z1], ui::plain(c.N750ArcAngle[k]));
        break;
    case Arc2:
        show(X1, c.N750ArcEndX[k]);
        show(Y1, c.N750ArcEndY[k]);
        put(box_[Z1], ui::plain(c.N750ArcAngle[k]));
        break;
    case Arc3:
        show(X1, c.N750ArcCenterX[k]);
        show(Y1, c.N750ArcCenterY[k]);
        show(Z1, c.N750Arc3Dir[k]);
        show(X2, c.N750ArcEndX[k]);
        show(Y2, c.N750ArcEndY[k]);
        break;
    case Heli:
        show(X1, c.N750HeliCenterX[k]);
        show(Y1, c.N750HeliCenterY[k]);
        show(Z1, c.N750HeliDir[k]);
        show(Depth, c.N750HeliDepth[k]);
        show(Pitch, c.N750HeliPitch[k]);
        break;
    // Homing, continuous and the further modes use none of these boxes; they stay disabled with
    // their last text.
    default:
        break;
    }
}

void N750Display::fieldEdited(int box)
{
    QLineEdit *e = box_[static_cast<size_t>(box)];
    if (e->text().isEmpty()) {
        e->setText("0"); // runs this handler again with the value
        return;
    }
    quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    // Box Z1 changes meaning with the mode: a real angle in Arc1 and Arc2, a whole number in
    // Linear3, Arc3 and Heli. The angle has to be caught before the whole-number conversion below.
    const bool angle = (mode_ == Arc1 || mode_ == Arc2) && box == Z1;
    if (angle) {
        if (auto v = ui::toReal(e->text()))
            c.N750ArcAngle[k] = *v;
        return;
    }
    // Text that is not a valid number, such as a lone minus sign while typing, leaves the stored
    // value as it was.
    const auto v = ui::toWhole(e->text(), 32);
    if (!v)
        return;
    const auto n = static_cast<int32_t>(*v);
    // Writes only when the edited box is the one named, so each case below can list all its box
    // and table pairs; editing Z1 in Linear3 changes N750Line3Z alone.
    auto set = [&](Box b, auto &table) {
        if (box == b)
            table[k] = n;
    };
    switch (mode_) {
    case Line1:
        if (box == X1)
            if (auto i = firstAxisEntry())
                c.N750AxisDistance[*i] = n;
        break;
    case Linear2:
        set(X1, c.N750Line2X), set(Y1, c.N750Line2Y);
        break;
    case Linear3:
        set(X1, c.N750Line3X), set(Y1, c.N750Line3Y), set(Z1, c.N750Line3Z);
        break;
    case Arc1:
        set(X1, c.N750ArcCenterX), set(Y1, c.N750ArcCenterY);
        break;
    case Arc2:
        set(X1, c.N750ArcEndX), set(Y1, c.N750ArcEndY);
        break;
    case Arc3:
        set(X1, c.N750ArcCenterX), set(Y1, c.N750ArcCenterY), set(Z1, c.N750Arc3Dir);
        set(X2, c.N750ArcEndX), set(Y2, c.N750ArcEndY);
        break;
    case Heli:
        set(X1, c.N750HeliCenterX), set(Y1, c.N750HeliCenterY), set(Z1, c.N750HeliDir);
        set(Depth, c.N750HeliDepth), set(Pitch, c.N750HeliPitch);
        break;
    default:
        break;
    }
}

void N750Display::speedEdited(int box)
{
    QLineEdit *e = speed_[static_cast<size_t>(box)];
    if (e->text().isEmpty()) {
        // An emptied time becomes 0.1 rather than 0, because startChecks() refuses a start with a
        // zero time. Setting the text runs this handler again, which stores it.
        e->setText(box >= 2 ? "0.1" : "0");
        return;
    }
    quillon::config::N750Config &c = state::n750Config();
    const size_t k = cardEntry();
    if (box >= 2) {
        if (auto v = ui::toReal(e->text()))
            (box == 2 ? c.N750AccTime : c.N750DecTime)[k] = *v;
    } else if (auto v = ui::toWhole(e->text(), 32)) {
        (box == 0 ? c.N750StartSpeed : c.N750MaxSpeed)[k] = static_cast<int32_t>(*v);
    }
}

void N750Display::homeEdited(int box)
{
    QLineEdit *e = box == 0 ? textMode_ : textOffset_;
    if (e->text().isEmpty()) {
        // 1 is the lowest homing mode startHome() accepts.
        e->setText(box == 0 ? "1" : "0");
        return;
    }
    const auto i = firstAxisEntry();
    if (!i)
        return; // no first axis: no slot to write
    quillon::config::N750Config &c = state::n750Config();
    if (auto v = ui::toWhole(e->text(), box == 0 ? 16 : 32)) {
        if (box == 0)
            c.N750HomeMode[*i] = static_cast<int16_t>(*v);
        else
            c.N750HomeOffset[*i] = static_cast<int32_t>(*v);
    }
}

void N750Display::selectAxis(int selector)
{
    const size_t k = static_cast<size_t>(selector);
    const int axis = cbSlave_[k]->currentIndex();
    // A cleared list reports -1; the axis chosen before stays in axes_.
    if (axis < 0)
        return;
    uint16_t io = 0;
    cardlib::_n750_get_io_status(card_, static_cast<int16_t>(axis), &io);
    axes_[k] = static_cast<int16_t>(axis);
    if (repeat_->isChecked() && repeatRunning_) {
        // Only the axes the repeating mode moves count. While Linear2 repeats on axes 0 and 1, a
        // new third axis changes nothing, but a new second axis ends the repeat.
        const int used = axesOfMode(repeatMode_);
        for (int j = 0; j < used; ++j)
            if (axes_[static_cast<size_t>(j)] != repeatAxes_[static_cast<size_t>(j)]) {
                stopRepeat();
                ui::msg("Motion stop because axis change", "Caution!");
                break;
            }
    }
    // Bit 14 is the SVON lamp's bit, so the box follows the card's live state, not the stored one.
    // axes_ must already hold the new axis, since a changed box runs servoClicked().
    svon_[k]->setChecked((io >> 14) & 1);
    refreshFields();
}

void N750Display::servoClicked(int selector, bool on)
{
    const size_t k = static_cast<size_t>(selector);
    if (axes_[k] < 0) {
        ui::msg("Axis number is error", "Caution!");
        return;
    }
    cardlib::_n750_set_servo(card_, axes_[k], on ? 1 : 0);
    state::n750Config().N750ServoOn[static_cast<size_t>(axes_[k]) + 4 * cardEntry()] = on ? 1 : 0;
    // The same axis may be chosen in several selectors, so their boxes follow. Each changed box
    // runs this handler again, but setting a box to the state it already has signals nothing,
    // which ends the chain.
    for (size_t j = 0; j < 3; ++j)
        if (j != k && axes_[j] == axes_[k])
            svon_[j]->setChecked(on);
}

} // namespace panels::secondcard
