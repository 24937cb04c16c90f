/*
 * Supplies what the dialogs of one second card share: the title, the choice of card, and a row of
 * buttons that steps through axes 0 to 3. A button changes axis_ first and then calls refresh(),
 * so refresh() already sees the new axis.
 */
#include "n750_dialog_parts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "state/app_state.h"
#include "state/n750_tables.h"
#include "ui/controls.h"

namespace panels::secondcard {

QString n750DialogTitle(int card, const char *what)
{
    return "PCI- N750 Card No: " + QString::number(card) + QLatin1String(what);
}

int16_t previousAxis(int16_t axis)
{
    // Wraps from 0 back to 3; a negative axis also gives 3.
    return axis <= 0 ? 3 : static_cast<int16_t>(axis - 1);
}

int16_t nextAxis(int16_t axis)
{
    return axis >= 3 ? 0 : static_cast<int16_t>(axis + 1);
}

QString axisText(int axis)
{
    return "Axis " + QString::number(axis);
}

N750Dialog::N750Dialog(const char *kind, const char *what, int card)
    : ui::Form(QString::fromLatin1(kind), n750DialogTitle(card, what), card)
{
}

void N750Dialog::takeCard()
{
    const int16_t c = state::app().CurrentN750CardNo;
    // The current card wins if it has table entries; otherwise the card the dialog was built with
    // is used, or 0 if that was negative.
    card_ = c >= 0 && c < state::kSecondCards ? c : static_cast<int16_t>(card() < 0 ? 0 : card());
    state::HoldN750Tables();
}

QWidget *N750Dialog::buildNavigation(QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto *previous = ui::button(w, "Command4", "<= Previous");
    text2_ = ui::textBox(w, "Text2");
    text2_->setReadOnly(true);
    text2_->setAlignment(Qt::AlignCenter);
    text2_->setFixedWidth(80);
    auto *next = ui::button(w, "Command5", "Next =>");
    l->addWidget(previous);
    l->addWidget(text2_);
    l->addWidget(next);
    l->addStretch(1);
    ui::onClick(this, previous, [this] {
        axis_ = previousAxis(axis_);
        refresh();
    });
    ui::onClick(this, next, [this] {
        axis_ = nextAxis(axis_);
        refresh();
    });
    return w;
}

void N750Dialog::showAxisText()
{
    const QString t = axisText(axis_);
    // Does nothing without the navigation row, and leaves an unchanged text alone.
    if (text2_ && text2_->text() != t)
        text2_->setText(t);
}

} // namespace panels::secondcard
