// The second-card panel's lifecycle and the handlers of its controls.
#include "n750_display.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cardlib_calls.h"
#include "state/app_state.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"

namespace panels::secondcard {

using state::app;

// Wires the panel's controls to their work and carries its state from load to unload. The
// connections are made at the end of build(), but the handlers read card_ and axes_ only when they
// run, so the card that onLoad() settles applies to them. onLoad() has to settle that card before
// it checks the first mode, because checking it fills the boxes from that card's table slots.
// onUnload() forgets the mode, the axes and the repeat.
N750Display::N750Display(int card) : ui::Form("frm_N750_Maindisplay", "Display", card) {}

void N750Display::connectHandlers()
{
    for (int i = 0; i < kModes; ++i)
        ui::onToggled(this, opMode_[static_cast<size_t>(i)], [this, i](bool on) {
            // Changing modes toggles two radio buttons; only the one that went on may select a
            // mode.
            if (on)
                selectMode(i);
        });
    for (int i = 0; i < 3; ++i) {
        ui::onChanged(this, cbSlave_[static_cast<size_t>(i)], [this, i](int) { selectAxis(i); });
        ui::onToggled(this, svon_[static_cast<size_t>(i)], [this, i](bool on) { servoClicked(i, on); });
    }
    for (int i = 0; i < kBoxes; ++i)
        ui::onChanged(this, box_[static_cast<size_t>(i)], [this, i](const QString &) { fieldEdited(i); });
    // Only the first four speed boxes have a table slot behind them, so the fifth, txEndVel, gets
    // no handler.
    for (int i = 0; i < 4; ++i)
        ui::onChanged(this, speed_[static_cast<size_t>(i)], [this, i](const QString &) { speedEdited(i); });
    ui::onChanged(this, textMode_, [this](const QString &) { homeEdited(0); });
    ui::onChanged(this, textOffset_, [this](const QString &) { homeEdited(1); });

    ui::onClick(this, ctl<QPushButton>("cmdplus"), [this] { start(false); });
    ui::onClick(this, ctl<QPushButton>("cmdMinus"), [this] { start(true); });
    ui::onClick(this, ctl<QPushButton>("cmdStop"), [this] { stopMotion(); });
    ui::onToggled(this, repeat_, [this](bool on) {
        // Ticking the box starts nothing: start() reads the tick and sets the repeat going once a
        // leg has started.
        if (!on)
            stopRepeat();
    });
    for (int k = 0; k < 2; ++k)
        ui::onToggled(this, moveRef_[static_cast<size_t>(k)], [this, k](bool on) {
            if (!on)
                return;
            // The choice goes to all four axes of the card, not just the selected ones; k is 0 for
            // "Command" and 1 for "Encoder".
            for (int16_t axis = 0; axis < 4; ++axis)
                cardlib::_n750_set_a_move_feedback_src(card_, axis, static_cast<int16_t>(k));
        });
    for (int axis = 0; axis < 4; ++axis) {
        ui::onClick(this, ctl<QPushButton>(ui::arrayName("Command3", axis)), [this, axis] {
            const auto a = static_cast<int16_t>(axis);
            cardlib::_n750_set_position(card_, a, 0.0);
            cardlib::_n750_set_command(card_, a, 0);
            cardlib::_n750_reset_target_pos(card_, a, 0.0);
        });
        ui::onClick(this, ctl<QPushButton>(ui::arrayName("Command2", axis)), [this, axis] {
            state::AppState &s = app();
            // Worked out at click time from the current card: axis 3 of card 2 is slot 3 + 4 × 2 =
            // 11.
            const size_t i = static_cast<size_t>(axis) + 4 * cardEntry();
            s.AxisIntEvents[i] = 0;
            s.AxisIntStatus[i] = 0;
            s.AxisIntCount[i] = 0;
        });
    }
    struct Dialog {
        const char *button, *kind, *title;
    };
    for (const Dialog &d : {Dialog{"Command6", "frm_N750_Config_InterfaceIO", " Interface I/O Configuration"},
                            Dialog{"Command9", "frm_N750_Config_PulseIO", " Pulse I/O Configuration"},
                            Dialog{"Command10", "frm_N750_Config_Interrupt", " Interrupt Configuration"}})
        ui::onClick(this, ctl<QPushButton>(d.button), [this, d] {
            // Must be set before show(), since a dialog takes its card number from here when it
            // loads.
            app().CurrentN750CardNo = card_;
            if (ui::Form *f = ui::Form::find(d.kind, card_)) {
                f->show();
                f->setCaption("PCI- N750 Card No: " + QString::number(card_) + d.title);
            }
        });
}

void N750Display::onLoad()
{
    state::AppState &s = app();
    // The tables have 16 cards: a number outside them (no second card's)
    // falls back to this panel's own card, as the dialogs do.
    const int16_t c = s.CurrentN750CardNo;
    // For example, 16 with a panel opened for card 3 gives 3; if both numbers are out of range,
    // card 0 is used.
    card_ = c >= 0 && c < state::kSecondCards
                ? c
                : static_cast<int16_t>(card() >= 0 && card() < state::kSecondCards ? card() : 0);
    s.N750PanelFlags[static_cast<size_t>(card_)][0] = state::kTrue;
    // The user works on these tables now: automatic saves keep them.
    state::HoldN750Tables();
    errorIntLabel_->setEnabled(false);
    // Each axis has three boxes in a row, so this picks 1, 4, 7 and 10, the error interrupt boxes.
    for (int axis = 0; axis < 4; ++axis)
        intBox_[static_cast<size_t>(axis * 3 + 1)]->setEnabled(false);
    for (QComboBox *c : cbSlave_) {
        const QSignalBlocker quiet(c); // filling the list selects nothing
        for (int axis = 0; axis < 4; ++axis)
            c->addItem("AxisNo " + QString::number(axis));
        // Qt selects the first item added to an empty list, so the selection is cleared while
        // signals are still blocked.
        c->setCurrentIndex(-1);
    }
    opMode_[Line1]->setChecked(true);
    timer1_->setEnabled(true);
}

void N750Display::onUnload()
{
    if (card_ >= 0 && card_ < state::kSecondCards)
        app().N750PanelFlags[static_cast<size_t>(card_)][0] = state::kFalse;
    repeatRunning_ = false;
    mode_ = -1;
    axes_ = {-1, -1, -1};
}

// Restores the servo boxes from the stored states, in selector order up to the first empty
// selector. A box that changes here runs servoClicked(), which sends the stored state to the card.
void N750Display::onActivate()
{
    const auto &servo = state::n750Config().N750ServoOn;
    for (size_t k = 0; k < 3; ++k) {
        if (axes_[k] < 0)
            break;
        svon_[k]->setChecked(servo[static_cast<size_t>(axes_[k]) + 4 * cardEntry()] == 1);
    }
}

} // namespace panels::secondcard
