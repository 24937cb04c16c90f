// A group of options (radio buttons) that stands for one stored value: option
// k means value k. Built as a captioned frame of options named name_0,
// name_1, ...; selecting a value from code ticks its option (the option's
// handler runs when that changes it), a value without an option ticks none.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <span>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace ui {

class Form;

// A frame with one option per caption stacked in a column; out receives the
// options in order (out.size() == captions.size()). The column ends in a
// stretch; what a window adds below the options goes after it.
QGroupBox *optionFrame(QWidget *parent, const QString &frameName, const QString &caption, const QString &name,
                       std::span<const char *const> captions, std::span<QRadioButton *> out);
void selectOption(std::span<QRadioButton *const> group, int k);
// Runs fn(k) when option k becomes ticked, by a click or from code.
void onSelected(Form *f, std::span<QRadioButton *const> group, const std::function<void(int16_t)> &fn);

} // namespace ui
