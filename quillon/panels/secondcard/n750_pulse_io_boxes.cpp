// The pulse dialog's move-ratio and gear boxes: what a typed text stores and
// sends, the messages for texts that cannot be taken, and how a refresh
// shows an axis's gear pair.
#include <QLineEdit>
#include <QSignalBlocker>

#include "cardlib_calls.h"
#include "n750_pulse_io.h"
#include "state/n750_tables.h"
#include "ui/dialogs.h"
#include "ui/numtext.h"

namespace panels::secondcard {

void N750PulseIo::ratioEdited(const QString &text)
{
    if (text == QLatin1String("-")) {
        ui::msg("Move Ratio must be grater than '0' ");
        return;
    }
    const std::optional<double> v = ui::toReal(text);
    if (!v) {
        ui::msg("Float Number required ");
        return;
    }
    // A ratio of 0 or below is no ratio: the card would count nothing or backwards.
    if (*v <= 0) {
        ui::msg("Move Ratio must be grater than '0' ");
        return;
    }
    state::n750Config().N750MoveRatio[entry()] = *v;
    cardlib::_n750_set_move_ratio(card_, axis_, *v);
}

void N750PulseIo::gearEdited(bool numerator)
{
    const QLineEdit *changed = numerator ? numerator_ : denominator_;
    if (ui::val(changed->text()) < 1) {
        ui::msg(numerator ? "Numerator must be grater than '0' " : "Denominator must be grater than '0' ");
        return;
    }
    const std::optional<int64_t> a = ui::toInt(numerator_->text(), 16), b = ui::toInt(denominator_->text(), 16);
    if (!a || !b) {
        ui::msg("Integer Number required ");
        return;
    }
    // The other box may still show a value it refused: a pair below 1/1 never goes out.
    if (*a < 1 || *b < 1) {
        ui::msg(*a < 1 ? "Numerator must be grater than '0' " : "Denominator must be grater than '0' ");
        return;
    }
    auto &t = state::n750Config();
    t.N750CamA[entry()] = static_cast<int16_t>(*a);
    t.N750CamB[entry()] = static_cast<int16_t>(*b);
    cardlib::_n750_set_gear(card_, axis_, static_cast<double>(*a), static_cast<double>(*b), 1);
}

// Both boxes are filled before either is read, so that no half-shown pair
// (this axis's numerator over the last axis's denominator) is ever stored or
// sent; the card gets the axis's stored pair once when the boxes changed.
void N750PulseIo::showGear()
{
    const auto &t = state::n750Config();
    const QString a = QString::number(t.N750CamA[entry()]), b = QString::number(t.N750CamB[entry()]);
    if (numerator_->text() == a && denominator_->text() == b)
        return;
    {
        const QSignalBlocker quietA(numerator_), quietB(denominator_);
        numerator_->setText(a);
        denominator_->setText(b);
    }
    cardlib::_n750_set_gear(card_, axis_, t.N750CamA[entry()], t.N750CamB[entry()], 1);
}

} // namespace panels::secondcard
