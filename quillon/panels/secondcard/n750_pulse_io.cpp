// The pulse dialog's lifecycle, its refresh and the handlers of its options,
// slider and buttons.
#include "n750_pulse_io.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "cardlib_calls.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"
#include "ui/option_group.h"
#include "ui/user_slider.h"

namespace panels::secondcard {

// The dialog starts empty: build creates the controls, and onLoad fills them from the tables.
N750PulseIo::N750PulseIo(int card) : N750Dialog("frm_N750_Config_PulseIO", " Pulse I/O Configuration", card) {}

QString N750PulseIo::rateText(int width, bool fast)
{
    const double khz = 6553500.0 / ((fast ? 4 : 64) * (width + 1)) / 1000;
    // "0.00": halves of the last digit round away from zero (1638.375 -> 1638.38).
    return QString::number(std::round(khz * 100) / 100, 'f', 2) + "KHz";
}

void N750PulseIo::connectHandlers()
{
    slider_->onUserMove(this, [this] { sliderMoved(); });
    ui::onToggled(this, fast_, [this](bool) { fastModeClicked(); });
    ui::onSelected(this, outMode_, [this, t = &state::n750Config()](int16_t k) {
        // entry() is worked out when the choice is made, not when the handler is connected, so the
        // value goes to the axis shown at that moment.
        t->N750PulseOutMode[entry()] = k;
        cardlib::_n750_set_pls_outmode(card_, axis_, k);
    });
    ui::onSelected(this, source_, [this, t = &state::n750Config()](int16_t k) {
        t->N750FeedbackSource[entry()] = k;
        cardlib::_n750_set_feedback_src(card_, axis_, k);
    });
    ui::onSelected(this, inMode_, [this, t = &state::n750Config()](int16_t k) {
        t->N750PulseInMode[entry()] = k;
        // The card takes input mode and direction in one call, so each of these two handlers sends
        // the stored value of the other setting along with its own.
        cardlib::_n750_set_pls_iptmode(card_, axis_, k, t->N750PulseInDir[entry()]);
    });
    ui::onSelected(this, inDir_, [this, t = &state::n750Config()](int16_t k) {
        t->N750PulseInDir[entry()] = k;
        cardlib::_n750_set_pls_iptmode(card_, axis_, t->N750PulseInMode[entry()], k);
    });
    ui::onChanged(this, ratio_, [this](const QString &s) { ratioEdited(s); });
    ui::onChanged(this, numerator_, [this](const QString &) { gearEdited(true); });
    ui::onChanged(this, denominator_, [this](const QString &) { gearEdited(false); });
    ui::onClick(this, ctl<QPushButton>("Command6"), [this] { applyToOtherAxes(); });
}

void N750PulseIo::onLoad()
{
    takeCard();
    // The axis must be set before refresh, because entry() and the card calls made from there
    // depend on it.
    axis_ = 0;
    refresh();
    slider_->showValue(state::n750Config().N750PulseOutWidth[entry()]);
    sliderMoved();
    timer_->setEnabled(true);
}

void N750PulseIo::onActivate()
{
    refresh();
    slider_->showValue(state::n750Config().N750PulseOutWidth[entry()]);
    sliderMoved();
    text2()->setEnabled(false);
}

void N750PulseIo::refresh()
{
    const auto &t = state::n750Config();
    const size_t i = entry();
    showAxisText();
    // The slider has to show this axis's width before fastModeClicked runs. That call ends in
    // sliderMoved, which stores whatever the slider shows; a value left from the previous axis
    // would overwrite this axis's entry.
    slider_->showValue(t.N750PulseOutWidth[i]);
    {
        const QSignalBlocker quiet(fast_); // its handling runs once, below
        fast_->setChecked(t.N750PulseOutFast[i] != 0);
    }
    // Called by hand because the blocker above silences the tick box. It stores the flag as 0 or 1
    // and sends both the flag and the width.
    fastModeClicked();
    ui::selectOption(outMode_, t.N750PulseOutMode[i]);
    // Any stored value other than 0 selects the second option, so there is always a valid choice.
    ui::selectOption(source_, t.N750FeedbackSource[i] != 0 ? 1 : 0);
    ui::selectOption(inMode_, t.N750PulseInMode[i]);
    ui::selectOption(inDir_, t.N750PulseInDir[i] != 0 ? 1 : 0);
    ratio_->setText(ui::plain(t.N750MoveRatio[i]));
    showGear();
}

void N750PulseIo::sliderMoved()
{
    const int v = slider_->value();
    ui::setText(rate_, rateText(v, fast_->isChecked()));
    // The slider's range of 0 to 31 keeps the narrowing to 16 bits lossless.
    state::n750Config().N750PulseOutWidth[entry()] = static_cast<int16_t>(v);
    cardlib::_n750_set_pls_outwidth(card_, axis_, static_cast<int16_t>(v));
}

void N750PulseIo::fastModeClicked()
{
    const int16_t fast = fast_->isChecked() ? 1 : 0;
    state::n750Config().N750PulseOutFast[entry()] = fast;
    cardlib::_n750_set_pls_outfastmode(card_, axis_, fast);
    // The frequency text depends on the mode as well as the width, so it is rebuilt here; the
    // width is sent again with it.
    sliderMoved();
}

void N750PulseIo::applyToOtherAxes()
{
    auto &t = state::n750Config();
    const size_t from = entry();
    // The loop includes the source axis itself: its copies change nothing, but its values are sent
    // again like the others.
    for (int16_t j = 0; j < 4; ++j) {
        const size_t to = entry(j);
        t.N750PulseOutMode[to] = t.N750PulseOutMode[from];
        cardlib::_n750_set_pls_outmode(card_, j, t.N750PulseOutMode[to]);
        t.N750FeedbackSource[to] = t.N750FeedbackSource[from];
        cardlib::_n750_set_feedback_src(card_, j, t.N750FeedbackSource[to]);
        t.N750PulseInMode[to] = t.N750PulseInMode[from];
        cardlib::_n750_set_pls_iptmode(card_, j, t.N750PulseInMode[to], t.N750PulseInDir[to]);
        t.N750PulseInDir[to] = t.N750PulseInDir[from];
        // Only after the direction has been copied does this call carry both of the source axis's
        // input settings.
        cardlib::_n750_set_pls_iptmode(card_, j, t.N750PulseInMode[to], t.N750PulseInDir[to]);
        t.N750MoveRatio[to] = t.N750MoveRatio[from];
        cardlib::_n750_set_move_ratio(card_, j, t.N750MoveRatio[to]);
        t.N750PulseOutWidth[to] = t.N750PulseOutWidth[from];
        cardlib::_n750_set_pls_outwidth(card_, j, t.N750PulseOutWidth[to]);
        t.N750PulseOutFast[to] = t.N750PulseOutFast[from];
        cardlib::_n750_set_pls_outfastmode(card_, j, t.N750PulseOutFast[to]);
        t.N750CamA[to] = t.N750CamA[from];
        t.N750CamB[to] = t.N750CamB[from];
        cardlib::_n750_set_electronic_cam(card_, j, t.N750CamA[to], t.N750CamB[to], 1);
    }
}

} // namespace panels::secondcard
