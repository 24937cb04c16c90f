/*
 * Gives windows a minimal body that shows their caption, and ties a counter or flag owned
 * elsewhere to the window's load and unload.
 */
#include "plain_form.h"

#include <QLabel>
#include <QVBoxLayout>

namespace panels {

PlainForm::PlainForm(const QString &kind, const QString &caption, int card, int index)
    : ui::Form(kind, caption, card, index)
{
}

void PlainForm::build(QWidget *root)
{
    root->setMinimumSize(420, 160);
    auto *l = new QVBoxLayout(root);
    l->addWidget(new QLabel(caption(), root));
}

CountedForm::CountedForm(const QString &kind, const QString &caption, int card, int index, int16_t *counter)
    : PlainForm(kind, caption, card, index), counter_(counter)
{
}

void CountedForm::onLoad()
{
    ++*counter_;
}

void CountedForm::onUnload()
{
    // Stops at 0, so an unload after the counter was reset elsewhere can't make it negative.
    if (*counter_ > 0)
        --*counter_;
}

FlaggedForm::FlaggedForm(const QString &kind, const QString &caption, int16_t *flag)
    : PlainForm(kind, caption), flag_(flag)
{
}

void FlaggedForm::onUnload()
{
    *flag_ = 0;
}

} // namespace panels
