/*
 * Fixes the panel's card number once at load and shows it, so that a later selection elsewhere
 * does not redirect the panel's calls.
 */
#include "tallix_form.h"

#include <QLabel>

#include "state/app_state.h"
#include "ui/controls.h"
#include "ui/numtext.h"

namespace panels::dio {

TallixForm::TallixForm(const char *kind, const char *caption, int card) : ui::Form(kind, caption, card) {}

void TallixForm::takeCardNo()
{
    cardNo_ = static_cast<uint8_t>(state::app().CurrentJ904CardNo);
    ui::setText(cardNoLabel_, ui::plain(int64_t(cardNo_)));
}

} // namespace panels::dio
