/*
 * The state of a label lives in two dynamic properties on the widget itself, and a factory
 * registered with Qt reads the value mark to decide which labels get the text interface. Qt keeps
 * an interface once made, so a change of that mark here is followed by dropping the kept one. The
 * naming pass marks labels first and then fills only empty names or descriptions, so texts set
 * earlier survive it.
 */
#include "accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>

namespace ui {

namespace {

const char kValueProperty[] = "ui_value_label";
const char kCaptionProperty[] = "ui_caption_label";

// A label that shows a value: found by its control name, read through the
// text interface.
class ValueLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ValueLabelAccessible(QLabel *l) : QAccessibleWidget(l, QAccessible::StaticText) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The text interface is a second base class at its own offset, so the cast must happen
        // before the pointer turns into void *; a plain this would point Qt at the wrong base.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString n = widget()->accessibleName();
            return n.isEmpty() ? widget()->objectName() : n;
        }
        case QAccessible::Value:
            return shown();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    // Text interface: the shown text, read only, nothing selectable.
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    // Counts the same units that text(start, end) cuts by, with end exclusive: text(2, 5) gives
    // three characters and text(0, characterCount()) the whole text.
    int characterCount() const override { return static_cast<int>(shown().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

  private:
    QString shown() const { return static_cast<const QLabel *>(object())->text(); }
};

QAccessibleInterface *factory(const QString &, QObject *o)
{
    // The mark is read when Qt asks for an interface, not when the label is made. Returning
    // nullptr leaves the widget to Qt's other factories.
    if (auto *l = qobject_cast<QLabel *>(o); l && isValueLabel(l))
        return new ValueLabelAccessible(l);
    return nullptr;
}

void installFactory()
{
    // The static initialiser runs once, so the repeated calls from markValue() and
    // applyAccessibility() register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

// Qt may have made and kept the default interface of a widget already (it
// does when a label's text is first set); the next query must consult the
// marks.
void dropCachedInterface(QWidget *w)
{
    if (QAccessibleInterface *i = QAccessible::queryAccessibleInterface(w))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(i));
}

void (*gListener)(QAccessibleEvent *) = nullptr;

// An empty caption counts as none, which is how a picture button comes to be named by its control
// name. A plain label counts as captioned even while its text is empty.
bool captioned(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return !b->text().isEmpty();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return !g->title().isEmpty();
    return qobject_cast<const QLabel *>(w) && !isValueLabel(w);
}

void nameOne(QWidget *c)
{
    const QString name = c->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return;
    // Must come before captioned(), which looks at the value mark. So an unmarked label "lbSpeed"
    // is marked here and gets "lbSpeed" as its name; without the mark it would pass for a caption
    // and get only a description.
    if (auto *l = qobject_cast<QLabel *>(c);
        l && !l->property(kCaptionProperty).toBool() && name.startsWith(QLatin1String("lb")))
        markValue(l);
    if (captioned(c)) {
        if (c->accessibleDescription().isEmpty())
            c->setAccessibleDescription(name);
    } else if (c->accessibleName().isEmpty()) {
        c->setAccessibleName(name);
    }
}

} // namespace

void markValue(QWidget *label)
{
    if (isValueLabel(label))
        return;
    installFactory();
    label->setProperty(kValueProperty, true);
    dropCachedInterface(label);
}

void markCaption(QWidget *label)
{
    // Set even when there is no value mark to take back, since this property is what stops a later
    // naming pass from marking an "lb" label again.
    label->setProperty(kCaptionProperty, true);
    if (isValueLabel(label)) {
        label->setProperty(kValueProperty, false);
        dropCachedInterface(label);
    }
}

bool isValueLabel(const QWidget *w)
{
    return w->property(kValueProperty).toBool();
}

void applyAccessibility(QWidget *root)
{
    installFactory();
    // findChildren() searches all levels below root but leaves out root itself.
    nameOne(root);
    for (QWidget *c : root->findChildren<QWidget *>())
        nameOne(c);
}

void notifyTextChanged(QWidget *label, const QString &oldText, const QString &newText)
{
    if (!gListener && !QAccessible::isActive())
        return;
    // Position 0 with both full texts reports a whole replacement. The event lives on the stack,
    // so a listener must not keep the pointer.
    QAccessibleTextUpdateEvent e(label, 0, oldText, newText);
    if (gListener)
        gListener(&e);
    QAccessible::updateAccessibility(&e);
}

void setAccessibilityListener(void (*fn)(QAccessibleEvent *))
{
    gListener = fn;
}

} // namespace ui
