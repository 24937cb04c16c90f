// The interrupt dialog: each box sets or clears one factor bit of its axis
// and programs the axis at once; bits above 4 stay in the word untouched.
#include "n750_interrupt_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cardlib_calls.h"
#include "state/app_state.h"
#include "state/n750_tables.h"
#include "ui/controls.h"

namespace panels::secondcard {

namespace {

const char *const kRowLabels[] = {"Normal Stop", "Next Command Continued", "Acceleration End", "Deceleration Start",
                                  "Home Mode Finish"};

// The routine takes 16 bits: a larger word (only a file can hold one) goes
// as its low 16 bits, as the configuration file's programming sends it.
int16_t factorArg(int32_t word)
{
    return static_cast<int16_t>(static_cast<uint16_t>(word & 0xFFFF));
}

} // namespace

N750InterruptDialog::N750InterruptDialog(int card)
    : N750Dialog("frm_N750_Config_Interrupt", " Interrupt Configuration", card)
{
}

void N750InterruptDialog::build(QWidget *root)
{
    auto *v = new QVBoxLayout(root);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    for (int a = 0; a < 4; ++a) {
        auto *t = ui::textBox(root, ui::arrayName("Text2", a));
        t->setReadOnly(true);
        t->setAlignment(Qt::AlignCenter);
        t->setFixedWidth(70);
        text2_[static_cast<size_t>(a)] = t;
        grid->addWidget(t, 0, 1 + a, Qt::AlignCenter);
    }
    for (int r = 0; r < kRows; ++r) {
        grid->addWidget(ui::captionLabel(root, ui::arrayName("Label1", r), kRowLabels[r]), 1 + r, 0);
        for (int a = 0; a < 4; ++a) {
            auto *b = ui::checkBox(root, ui::arrayName("Check1", r * 4 + a), "");
            // The box has no caption of its own: its row and column say what it is.
            b->setAccessibleDescription(QString::fromLatin1(kRowLabels[r]) + ", " + axisText(a));
            check1_[static_cast<size_t>(r * 4 + a)] = b;
            grid->addWidget(b, 1 + r, 1 + a, Qt::AlignCenter);
            ui::onToggled(this, b, [this, r, a](bool on) { boxClicked(r, a, on); });
        }
        auto *clear = ui::button(root, ui::arrayName("Command6", r), "Clear All");
        auto *all = ui::button(root, ui::arrayName("Command7", r), "Select All");
        grid->addWidget(clear, 1 + r, 5);
        grid->addWidget(all, 1 + r, 6);
        ui::onClick(this, clear, [this, r] { setRow(r, false); });
        ui::onClick(this, all, [this, r] { setRow(r, true); });
    }
    // The column buttons sit under their columns, "Clear All" above "Select All".
    for (int a = 0; a < 4; ++a) {
        auto *clear = ui::button(root, ui::arrayName("Command4", a), "Clear All");
        auto *all = ui::button(root, ui::arrayName("Command5", a), "Select All");
        grid->addWidget(clear, 1 + kRows, 1 + a);
        grid->addWidget(all, 2 + kRows, 1 + a);
        ui::onClick(this, clear, [this, a] { setColumn(a, false); });
        ui::onClick(this, all, [this, a] { setColumn(a, true); });
    }
    v->addLayout(grid);
    auto *apply = ui::button(root, "Command8", "Apply to all");
    v->addWidget(apply, 0, Qt::AlignRight);
    ui::onClick(this, apply, [this] { applyToAll(); });
}

void N750InterruptDialog::onLoad()
{
    takeCard();
    refresh();
    for (int16_t a = 0; a < 4; ++a)
        cardlib::_n750_int_enable(card_, a);
}

void N750InterruptDialog::onActivate()
{
    refresh();
}

void N750InterruptDialog::refresh()
{
    const auto &factor = state::n750Config().N750IntFactor;
    guard_ = 1;
    for (int a = 0; a < 4; ++a) {
        const int32_t word = factor[entry(a)];
        for (int r = 0; r < kRows; ++r)
            box(r, a)->setChecked((word >> r) & 1);
        text2_[static_cast<size_t>(a)]->setText(axisText(a));
    }
    guard_ = 0;
}

void N750InterruptDialog::boxClicked(int row, int axis, bool on)
{
    if (guard_ == 1)
        return;
    int32_t &word = state::n750Config().N750IntFactor[entry(axis)];
    const int32_t bit = int32_t{1} << row;
    if (on)
        word |= bit;
    else
        word -= bit & word;
    cardlib::_n750_set_int_factor(card_, static_cast<int16_t>(axis), factorArg(word));
}

void N750InterruptDialog::setRow(int row, bool on)
{
    for (int a = 0; a < 4; ++a)
        box(row, a)->setChecked(on);
}

void N750InterruptDialog::setColumn(int axis, bool on)
{
    for (int r = 0; r < kRows; ++r)
        box(r, axis)->setChecked(on);
}

// The card's four words on every opened second card, this one included. A
// card number outside the tables' 16 cards is passed over.
void N750InterruptDialog::applyToAll()
{
    auto &factor = state::n750Config().N750IntFactor;
    const int cards = state::app().N750CardCount;
    for (int k = 0; k < cards; ++k) {
        int16_t n = -1;
        cardlib::_n750_get_cardno(static_cast<int16_t>(k), &n);
        if (n < 0 || n >= state::kSecondCards)
            continue;
        for (int16_t a = 0; a < 4; ++a) {
            const size_t to = static_cast<size_t>(a) + 4 * static_cast<size_t>(n);
            factor[to] = factor[entry(a)];
            cardlib::_n750_set_int_factor(n, a, factorArg(factor[to]));
        }
    }
}

} // namespace panels::secondcard
