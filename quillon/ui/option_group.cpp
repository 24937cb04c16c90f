/*
 * Builds a framed column of radio buttons and links the ticked one to its index. The span filled
 * by optionFrame() is what selectOption() and onSelected() take, so its order defines the values.
 */
#include "option_group.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls.h"

namespace ui {

QGroupBox *optionFrame(QWidget *parent, const QString &frameName, const QString &caption, const QString &name,
                       std::span<const char *const> captions, std::span<QRadioButton *> out)
{
    auto *f = frame(parent, frameName, caption);
    auto *v = new QVBoxLayout(f);
    // The shorter of the two spans ends the loop, so neither is overrun.
    for (size_t k = 0; k < captions.size() && k < out.size(); ++k) {
        out[k] = option(f, arrayName(name, static_cast<int>(k)), captions[k]);
        v->addWidget(out[k]);
    }
    v->addStretch(1); // the options keep together at the top of a taller frame
    return f;
}

void selectOption(std::span<QRadioButton *const> group, int k)
{
    // A negative or too large k falls through to the unticking below.
    if (k >= 0 && static_cast<size_t>(k) < group.size()) {
        group[static_cast<size_t>(k)]->setChecked(true);
        return;
    }
    // Exclusive options untick only with their exclusivity lifted.
    for (QRadioButton *o : group) {
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

void onSelected(Form *f, std::span<QRadioButton *const> group, const std::function<void(int16_t)> &fn)
{
    for (size_t k = 0; k < group.size(); ++k)
        onToggled(f, group[k], [fn, k](bool on) {
            // The option that loses its tick reports a toggle too; only the newly ticked one calls
            // fn.
            if (on)
                fn(static_cast<int16_t>(k));
        });
}

} // namespace ui
