/*
 * Controls are made by one pattern: construct under the parent, which owns the control, set the
 * object name and return the bare pointer. Labels are marked as caption or value before they get
 * text. Handlers are wrapped in the form's run(), and the setters compare with the present state
 * before they write, so repeated refreshes cost little.
 */
#include "controls.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "accessible.h"
#include "form.h"

namespace ui {

QString arrayName(const QString &name, int index)
{
    return name + '_' + QString::number(index);
}

template <class W> static W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QPushButton *button(QWidget *p, const QString &n, const QString &c)
{
    return named(new QPushButton(c, p), n);
}
QLabel *label(QWidget *p, const QString &n, const QString &c)
{
    // Marked before its text is set, so accessibility sees a value label from the start.
    auto *l = named(new QLabel(p), n);
    if (n.startsWith(QLatin1String("lb")))
        markValue(l);
    l->setText(c);
    return l;
}
QLabel *captionLabel(QWidget *p, const QString &n, const QString &c)
{
    auto *l = named(new QLabel(p), n);
    markCaption(l);
    l->setText(c);
    return l;
}
QLabel *valueLabel(QWidget *p, const QString &n, const QString &t)
{
    auto *l = named(new QLabel(p), n);
    // The explicit mark serves names without the "lb" prefix, which the naming pass would
    // otherwise treat as captions.
    markValue(l);
    l->setAccessibleName(n);
    l->setText(t);
    return l;
}
bool setText(QLabel *l, const QString &text)
{
    // The old text is fetched before it is overwritten because the change report needs both.
    const QString old = l->text();
    if (old == text)
        return false;
    l->setText(text);
    if (isValueLabel(l))
        notifyTextChanged(l, old, text);
    return true;
}
// Takes the height from the font and text of the moment, so both should be set first. With a 16
// pixel font and a 2 pixel frame, an empty label gets at least 16 + 2 * 2 = 20 pixels.
void fixValueSize(QLabel *l, int width)
{
    // An empty label still keeps the height of a line of text.
    l->setFixedSize(width, std::max(l->sizeHint().height(), l->fontMetrics().height() + 2 * l->frameWidth()));
}
QLineEdit *textBox(QWidget *p, const QString &n, const QString &t)
{
    return named(new QLineEdit(t, p), n);
}
QCheckBox *checkBox(QWidget *p, const QString &n, const QString &c)
{
    return named(new QCheckBox(c, p), n);
}
QRadioButton *option(QWidget *p, const QString &n, const QString &c)
{
    return named(new QRadioButton(c, p), n);
}
QComboBox *comboBox(QWidget *p, const QString &n)
{
    return named(new QComboBox(p), n);
}
QListWidget *listBox(QWidget *p, const QString &n)
{
    return named(new QListWidget(p), n);
}
QGroupBox *frame(QWidget *p, const QString &n, const QString &c)
{
    return named(new QGroupBox(c, p), n);
}

void onClick(Form *f, QPushButton *b, std::function<void()> fn)
{
    QObject::connect(b, &QPushButton::clicked, b, [f, fn] { f->run(fn); });
}

void onToggled(Form *f, QCheckBox *b, std::function<void(bool)> fn)
{
    // Capturing by reference is enough in the inner lambda, as run() calls it before returning;
    // the outer one outlives this call and so holds a copy of fn.
    QObject::connect(b, &QCheckBox::toggled, b, [f, fn](bool on) { f->run([&] { fn(on); }); });
}

void onToggled(Form *f, QRadioButton *b, std::function<void(bool)> fn)
{
    // Within an exclusive group a choice toggles two buttons, the old one off and the new one on,
    // so a handler set on both runs twice and has to look at its argument.
    QObject::connect(b, &QRadioButton::toggled, b, [f, fn](bool on) { f->run([&] { fn(on); }); });
}

void onChanged(Form *f, QComboBox *c, std::function<void(int)> fn)
{
    // The index is -1 when the list is cleared, and adding the first item to an empty box moves it
    // from -1 to 0, which also runs fn.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [f, fn](int i) { f->run([&] { fn(i); }); });
}

void onChanged(Form *f, QLineEdit *t, std::function<void(const QString &)> fn)
{
    QObject::connect(t, &QLineEdit::textChanged, t, [f, fn](const QString &s) { f->run([&] { fn(s); }); });
}

namespace {

// A QLabel has no clicked signal, so this filter watches its events; being the label's child, it
// is deleted with it.
class LabelClick : public QObject {
  public:
    LabelClick(QLabel *l, Form *f, std::function<void()> fn) : QObject(l), form_(f), fn_(std::move(fn)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonRelease)
            form_->run(fn_);
        return false;
    }

  private:
    Form *form_;
    std::function<void()> fn_;
};

} // namespace

void onClick(Form *f, QLabel *l, std::function<void()> fn)
{
    l->installEventFilter(new LabelClick(l, f, std::move(fn)));
}

void setBackground(QWidget *w, const QColor &c)
{
    const QPalette::ColorRole role = qobject_cast<QLineEdit *>(w) ? QPalette::Base : QPalette::Window;
    // The fill flag is tested too: a first call with the colour the palette already holds must
    // still turn filling on.
    if (w->autoFillBackground() && w->palette().color(role) == c)
        return;
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
    // The description is in "#rrggbb" form, "#ff0000" for pure red, and replaces whatever
    // description the control had.
    w->setAccessibleDescription(c.name());
}

} // namespace ui
