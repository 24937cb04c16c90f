// Named controls: every control carries its given name as objectName; an
// element of a control array is named "Name_index". Setting a control from
// code runs its handler as a user's action would (the handlers connect to
// toggled, currentIndexChanged, textChanged).
#pragma once

#include <QString>
#include <functional>

class QColor;
class QWidget;
class QPushButton;
class QLabel;
class QLineEdit;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QListWidget;
class QGroupBox;

namespace ui {

class Form;

QString arrayName(const QString &name, int index);

QPushButton *button(QWidget *parent, const QString &name, const QString &caption);
QLabel *label(QWidget *parent, const QString &name, const QString &caption = QString());
// A label that only captions another control, whatever its name.
QLabel *captionLabel(QWidget *parent, const QString &name, const QString &caption);
// A label that shows a value (read by accessibility tools through its text).
QLabel *valueLabel(QWidget *parent, const QString &name, const QString &text = QString());
// Shows a value in a label; does nothing when the text is unchanged (timers
// refresh labels often) and tells accessibility tools about a change.
// Returns whether the text changed.
bool setText(QLabel *label, const QString &text);
QLineEdit *textBox(QWidget *parent, const QString &name, const QString &text = QString());
QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption);
QRadioButton *option(QWidget *parent, const QString &name, const QString &caption);
QComboBox *comboBox(QWidget *parent, const QString &name);
QListWidget *listBox(QWidget *parent, const QString &name);
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption);

// Handlers run through the form, so that a missing card routine ends only
// that action and a form may unload itself inside its own handler.
void onClick(Form *f, QPushButton *b, std::function<void()> fn);
void onToggled(Form *f, QCheckBox *b, std::function<void(bool)> fn);
void onToggled(Form *f, QRadioButton *b, std::function<void(bool)> fn);
void onChanged(Form *f, QComboBox *c, std::function<void(int)> fn);
void onChanged(Form *f, QLineEdit *t, std::function<void(const QString &)> fn);
// A label that answers a click (a mouse release on it).
void onClick(Form *f, QLabel *l, std::function<void()> fn);

// Gives a value label that a timer refreshes often a fixed size (the given
// width, its text's height), so that a new text repaints the label without
// laying out its window again.
void fixValueSize(QLabel *label, int width);

// A control whose background colour shows a state: set only when it
// changes, and readable by accessibility tools as its description.
void setBackground(QWidget *w, const QColor &c);

} // namespace ui
