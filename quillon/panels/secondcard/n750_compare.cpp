// The compare window's lifecycle and the handlers of its controls; the
// start itself is in n750_compare_start.cpp.
#include "n750_compare.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

#include "cardlib_calls.h"
#include "n750_compare_direction.h"
#include "state/app_state.h"
#include "state/n750_tables.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/form_timer.h"
#include "ui/numtext.h"
#include "ui/option_group.h"

namespace panels::secondcard {

using state::app;

// The order must match enum Mode in n750_compare_start.cpp: start() looks the label's text up here
// and uses the index as its mode.
const char *const N750Compare::kModes[4] = {"Compare Count", "High Speed Compare Count", "Table Count", "Level"};

N750Compare::N750Compare() : ui::Form("frm_N750_Cmp_function", "PCI-N750_CMP") {}

// Reads the table entry that the channel options write, not the buttons, so the result follows
// card_ as well as the selection.
int16_t N750Compare::channel() const
{
    return state::n750Config().N750CmpChannel[entry()];
}

// The handlers that write a table call entry() when they run, not when they are connected, so
// after cardChosen() the same controls edit the new card's entries. Until a card is chosen they
// edit entry 0.
void N750Compare::connectHandlers()
{
    ui::onChanged(this, cardList_, [this](int index) { cardChosen(index); });
    ui::onSelected(this, channel_, [this, t = &state::n750Config()](int16_t k) { t->N750CmpChannel[entry()] = k; });
    ui::onSelected(this, output_, [this, t = &state::n750Config()](int16_t k) { t->N750CmpOutput[entry()] = k; });
    ui::onSelected(this, source_, [this, t = &state::n750Config()](int16_t k) { t->N750CmpSourceAxis[entry()] = k; });
    ui::onSelected(this, width_, [this, t = &state::n750Config()](int16_t k) {
        t->N750CmpPulseWidth[entry()] = k;
        pw_->setText(QString::number(k));
    });
    ui::onChanged(this, pw_, [this](const QString &s) { pulseWidthEdited(s); });
    // An emptied box reads 0.
    for (QLineEdit *box : {start_, interval_})
        ui::onChanged(this, box, [box](const QString &s) {
            if (s.isEmpty())
                box->setText("0");
        });
    ui::onChanged(this, end_, [this](const QString &s) {
        if (s.isEmpty())
            end_->setText("0"); // runs this handler again with "0"
        else
            endEdited();
    });
    ui::onClick(this, mode_, [this] { stepMode(); });
    ui::onClick(this, ctl<QPushButton>("cmd_valsetfwd"), [this] { start(true); });
    ui::onClick(this, ctl<QPushButton>("Command1"), [this] { start(false); });
    ui::onClick(this, ctl<QPushButton>("cmd_oneshut"), [this, t = &state::n750Config()] {
        if (!cardChosenOrSay())
            return;
        const size_t c = entry();
        // Choosing an option only updates the table, so the source, output and width go to the
        // card here before the shot is fired.
        cardlib::_n750_set_trigger_src(card_, channel(), t->N750CmpSourceAxis[c], t->N750CmpOutput[c],
                                       t->N750CmpPulseWidth[c]);
        cardlib::_n750_cmp_oneshut(card_, channel());
    });
    ui::onClick(this, ctl<QPushButton>("Command4"), [this] {
        if (cardChosenOrSay())
            cardlib::_n750_set_trigger_enable(card_, channel(), 0);
    });
    ui::onToggled(this, gpio_, [this](bool on) {
        if (!cardChosenOrSay()) {
            const QSignalBlocker quiet(gpio_); // nothing was sent: the box keeps showing the output as it is
            gpio_->setChecked(!on);
            return;
        }
        cardlib::_n750_cmp_gpio(card_, channel(), on ? 1 : 0);
    });
}

// The shot, disable and GPIO handlers ask this first, because card_ is 0 before any choice and
// their calls would go to card 0.
bool N750Compare::cardChosenOrSay() const
{
    if (!chosen_)
        ui::msg("Please select card number", "Caution!");
    return chosen_;
}

void N750Compare::onLoad()
{
    state::AppState &s = app();
    card_ = 0;
    chosen_ = false;
    started_.clear();
    // The user works on these tables now: automatic saves keep them.
    state::HoldN750Tables();
    // card_ was just set to 0, so this clears the width of entry 0 only; fill() then shows it,
    // while the other cards keep their stored widths.
    state::n750Config().N750CmpPulseWidth[entry()] = 0;
    fill();
    {
        const QSignalBlocker quiet(cardList_); // filling the list chooses no card
        for (int k = 0; k < s.N750CardCount && k < state::kSecondCards; ++k)
            cardList_->addItem("Card No:" + ui::str(int64_t{s.N750CardNoBySeq[static_cast<size_t>(k)]}));
        // Adding the first item to an empty list selects it. Going back to -1 makes a pick of that
        // first card a change of index too, which cardChosen() needs to hear about.
        cardList_->setCurrentIndex(-1);
    }
    timer1_->setEnabled(true);
}

void N750Compare::onUnload()
{
    // A running compare stops with its window: the channel shown, and every
    // channel started since the load, whatever is selected now.
    std::vector<Started> off;
    if (chosen_)
        off.push_back({card_, channel()});
    // Skips a channel already queued. If channel 1 of card 0 was started and channel 0 is now
    // selected, off holds {0, 0} and then {0, 1}, and each is disabled once.
    for (const Started &s : started_)
        if (std::find(off.begin(), off.end(), s) == off.end())
            off.push_back(s);
    for (const Started &s : off)
        cardlib::_n750_set_trigger_enable(s.card, s.channel, 0);
    started_.clear();
}

void N750Compare::fill()
{
    const auto &t = state::n750Config();
    const size_t c = entry();
    ui::selectOption(channel_, t.N750CmpChannel[c]);
    ui::selectOption(output_, t.N750CmpOutput[c]);
    ui::selectOption(source_, t.N750CmpSourceAxis[c]);
    ui::selectOption(width_, -1); // the width options are presets; tx_pw shows the code
    pw_->setText(QString::number(t.N750CmpPulseWidth[c]));
    start_->setText(QString::number(t.N750CmpValue1[c]));
    end_->setText(QString::number(t.N750CmpValue2[c]));
    interval_->setText(QString::number(t.N750CmpValue3[c]));
    direction_->setForward(!(t.N750CmpValue2[c] < t.N750CmpValue1[c]));
}

// index is a row of the list, not a card number: row 0 may hold card 2. Both are checked before
// card_ changes, because entry() indexes the tables without a check of its own.
void N750Compare::cardChosen(int index)
{
    const state::AppState &s = app();
    if (index < 0 || index >= s.N750CardCount || index >= state::kSecondCards)
        return;
    const int16_t c = s.N750CardNoBySeq[static_cast<size_t>(index)];
    if (c < 0 || c >= state::kSecondCards)
        return; // no table entries for such a card: it stays unchosen
    card_ = c;
    chosen_ = true;
    // What the window shows is what a start programs: the chosen card's entries.
    fill();
}

void N750Compare::pulseWidthEdited(const QString &text)
{
    if (text.isEmpty()) {
        pw_->setText("0"); // runs this handler again
        return;
    }
    const std::optional<double> v = ui::toReal(text);
    if (!v)
        return;
    if (*v >= 256) {
        // The new text runs this handler again and that pass does the storing: typing 300 becomes
        // 255, and 255 is stored.
        pw_->setText("255");
        return;
    }
    if (*v < 0) {
        pw_->setText("0");
        return;
    }
    state::n750Config().N750CmpPulseWidth[entry()] = static_cast<int16_t>(ui::roundEven(*v));
}

void N750Compare::endEdited()
{
    const std::optional<int64_t> left = ui::toWhole(start_->text(), 32), right = ui::toWhole(end_->text(), 32);
    if (left && right)
        direction_->setForward(!(*right < *left));
}

// The label's text is the only record of the mode. "Level" gives k = 3 and wraps to 0; a text not
// in the list ends at k = 4 and goes to mode 1.
void N750Compare::stepMode()
{
    int k = 0;
    while (k < 4 && mode_->text() != QLatin1String(kModes[k]))
        ++k;
    ui::setText(mode_, kModes[(k + 1) % 4]);
}

void N750Compare::tick()
{
    int32_t count = 0;
    cardlib::_n750_get_trigger_cnt(card_, channel(), &count);
    ui::setText(count_, QString::number(count));
}

} // namespace panels::secondcard
